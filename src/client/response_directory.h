// The working directory that a response is about.
//
// Such a response names the directory by its path from the starting directory, and its next line
// names the file or the directory in the repository.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/connection.h"
#include "client/scope.h"
#include "workdir/entries.h"

namespace zeb {

/// Whether the command is export, which makes no `ZEB` directories.
bool exporting();

/// A file of the current directory.
struct Target {
  std::string file = {};
  std::string path = {};       ///< From the starting directory.
  Entries* entries = nullptr;  ///< Null while exporting.
};

/// What a response may change, which decides what the guard must permit.
enum class Subject { file, directory, notification };

class ResponseDirectory {
 public:
  ResponseDirectory(Connection& connection, Scope& scope)
      : connection_(connection), scope_(scope) {}

  /// Reads the repository line and makes the directory current, creating what is missing.
  /// A path that the guard does not permit is fatal before anything is touched.
  Target call_in_directory(std::string_view argument, Subject subject);

  /// Closes the entries, and returns to the starting directory.
  void leave();

 private:
  /// A directory of the repository: relative to the top-level repository if it lies below that.
  struct Repository {
    std::string directory = {};
    bool below_top = false;
  };

  Repository repository_of(std::string_view line) const;
  std::string full_name(const Repository& repository) const;
  void check(const std::string& directory, const Target& target, Subject subject) const;
  void enter(const std::string& directory, const Repository& repository);
  void create_directories(const std::string& directory, const Repository& repository) const;
  void adopt(const std::string& directory, const Repository& repository) const;

  Connection& connection_;
  Scope& scope_;
  MaybeString entered_;  // A tidy path.
  bool entered_is_permitted_ = false;
  std::optional<Entries> entries_;
};

}  // namespace zeb
