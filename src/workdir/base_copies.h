// What `edit` keeps of a file of the current directory, so that `unedit` can bring it back.
#pragma once

#include <string>

#include "base/strings.h"
#include "workdir/walker.h"

namespace zeb {

inline constexpr const char* base_directory = "ZEB/Base";

/// The path of the file's copy.
std::string base_copy(const std::string& file);

/// Drops the copy of a file that has been committed or received anew.
void mark_up_to_date(const std::string& file);

/// The revision that the copy is of, in `ZEB/Baserev`.
MaybeString base_get(const file_context& file);
void base_register(const file_context& file, const std::string& revision);
void base_deregister(const file_context& file);

}  // namespace zeb
