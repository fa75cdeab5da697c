// The names that are not worth reporting as unknown, or importing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/list.h"
#include "workdir/entries.h"

namespace zeb {

class IgnoreList {
 public:
  /// The built-in patterns, then those of the repository, the user and the environment.
  static IgnoreList ign_setup();

  /// Adds the patterns between white space. A lone `!` drops all that came before.
  void ign_add(std::string_view patterns);

  /// Takes the current directory's `.zebignore` in place of the previous directory's.
  void enter_directory();

  bool ign_name(const std::string& name) const;

  /// Whether the list was cleared, so that a server's own list must not apply either.
  bool ign_inhibit_server() const { return inhibit_server_; }

  /// The names in the current directory that are neither `known`, nor working subdirectories,
  /// nor ignored there; sorted.
  std::vector<std::string> ignore_files(const NameList& known, const Entries* entries);

 private:
  Arguments patterns_;
  Arguments directory_patterns_;
  bool suspended_ = false;  // The directory's file says `!`, so only its own patterns apply.
  bool inhibit_server_ = false;
};

/// The directories that `!name` takes out of a module.
class ExcludedDirectories {
 public:
  void ign_dir_add(std::string path) { paths_.push_back(std::move(path)); }

  /// Whether `path` is one of them, or lies below one.
  bool ignore_directory(std::string_view path) const;

 private:
  std::vector<std::string> paths_;
};

}  // namespace zeb
