// The names that zeb keeps for itself in a repository and in a working copy.
#pragma once

#include <string_view>

#include "base/strings.h"

namespace zeb {

/// The directory of administrative files at the top of a repository.
inline constexpr const char* admin_module = "ZEBROOT";

/// The directory in there that stands behind working directories which have no other.
inline constexpr const char* empty_dir = "Emptydir";

/// The administrative directory within each working directory, and within a repository
/// directory that has file attributes.
inline constexpr const char* admin_dir = "ZEB";

/// The directory whose creation locks a repository directory.
inline constexpr const char* master_lock_name = "#zeb.lock";

/// Whether `name` is that of the administrative directory, in any letter case.
inline bool is_admin_dir(std::string_view name) { return to_lower(name) == "zeb"; }

}  // namespace zeb
