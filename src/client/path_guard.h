// Which local paths a server may name.
#pragma once

#include <string>
#include <string_view>

#include "base/list.h"
#include "base/strings.h"

namespace zeb {

/// The path with `/` between its components, none of which is empty or `.`; empty for the current
/// directory. `..` stays, since only the disk knows where it leads.
std::string tidy_path(std::string_view path);

/// Whether `name` can only be that of a working file, and of one in the current directory.
bool is_plain_name(std::string_view name);

/// Ends the program, with the message for a path that the server must not name.
[[noreturn]] void refuse_path(std::string_view path);

/// A path is permitted if it lies within the starting directory or within a path that the user
/// named, and leads into no `ZEB` directory. That must hold of its text, and of the place to which
/// symbolic links take it.
class PathGuard {
 public:
  /// The current directory is the starting directory from here on. Failure is fatal.
  void start_here();
  const std::string& starting_directory() const { return start_; }

  void allow(std::string_view path);

  // The rest work from whichever directory is current.

  /// Whether the user named exactly this, and it lies in a working directory.
  bool is_named_working_file(std::string_view path) const;
  bool permits(std::string_view path) const;
  /// Ends the program unless the path is permitted.
  void check(std::string_view path) const;

 private:
  MaybeString base_of(const std::string& path) const;
  bool link_stays_within(const std::string& link, const std::string& base) const;
  std::string absolute(const std::string& path) const;

  std::string start_;
  NameList named_;
};

}  // namespace zeb
