// The administrative files of a repository, and the texts with which they start.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace zeb {

struct AdminFile {
  const char* name = "";
  /// In pieces, since some files explain the same things.
  std::array<std::string_view, 3> default_text = {};

  bool made_by_init() const { return !default_text.front().empty(); }
};

/// Those that are kept under version control, in the order in which they are made.
std::span<const AdminFile> filelist();

}  // namespace zeb
