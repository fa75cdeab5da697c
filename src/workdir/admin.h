// The `ZEB` directory that makes a directory part of a working copy.
#pragma once

#include <string>
#include <string_view>

#include "workdir/sticky.h"

namespace zeb {

inline constexpr const char* entries_file = "ZEB/Entries";
inline constexpr const char* static_file = "ZEB/Entries.Static";
inline constexpr const char* repository_file = "ZEB/Repository";
inline constexpr const char* tag_file = "ZEB/Tag";
inline constexpr const char* notify_file = "ZEB/Notify";
inline constexpr const char* checkin_prog_file = "ZEB/Checkin.prog";
inline constexpr const char* update_prog_file = "ZEB/Update.prog";

struct AdminSetup {
  std::string directory = ".";  ///< The working directory to set up.
  std::string update_dir = {};  ///< Its name in messages.
  std::string repository;
  Sticky sticky = {};
  bool warn = false;  ///< A `ZEB` that cannot be made is not fatal.
  /// Another process may set up the same directory at the same moment, as checkouts beside each
  /// other do with their common parent. A `ZEB` that it made first is left to it.
  bool shared = false;
};

/// Returns false after the warning that `warn` asks for, or when a `shared` directory was set up
/// by another process. Nothing happens under -n. A repository that `ZEB/Repository` could not
/// name is fatal.
bool Create_Admin(const AdminSetup& setup);

/// Why the line of `ZEB/Repository` could not end with this name; null if it can. The line is
/// read up to its end, which may be a line feed or a carriage return and a line feed, so a name
/// that ended in a carriage return would be read as another directory's.
const char* repository_name_objection(std::string_view name);

/// The same for each directory along a path.
const char* repository_path_objection(std::string_view path);

/// Why nothing may be made along the path: some directory on it is named `ZEB`, which is zeb's
/// own whatever the letter case. Null if none is.
const char* admin_dir_objection(std::string_view path);

/// Why checkout could not make the directory that the path names (by its last component that is
/// not `.`); null if it can. Its name is never `ZEB`, and, for a working directory, it must suit
/// `ZEB/Repository` and its parent's entries.
const char* made_directory_objection(std::string_view path, bool working_directory);

/// Keeps updates of the current directory to the files that it has. Nothing happens under -n.
void make_static();

/// The repository directory of a working directory (the current one if empty), as an absolute
/// path. Failure is fatal.
std::string Name_Repository(const std::string& directory = {}, const std::string& update_dir = {});

/// Where the description of an added file waits for its first commit.
std::string description_file(const std::string& file);

/// The repository directory for working directories that have none of their own; made on demand.
std::string emptydir_name();

enum class Absence { reported, allowed };

/// Whether a working directory can be pruned: it holds nothing but `ZEB`, and no removal that
/// has yet to be committed.
bool isemptydir(const std::string& directory, Absence absence);

}  // namespace zeb
