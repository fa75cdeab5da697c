// The walk through a working copy or a repository that nearly every command makes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/strings.h"
#include "rcs/rcsnode.h"
#include "repository/fileattr.h"
#include "repository/locks.h"
#include "workdir/entries.h"

namespace zeb {

/// A file of the current directory. The pointers are borrowed from the walk.
struct file_context {
  std::string file;
  std::string update_dir = {};  ///< From where the command started; empty at the top.
  std::string fullname = {};    ///< Both of them joined, for messages.
  std::string repository = {};  ///< Empty if the directory has none.
  Entries* entries = nullptr;   ///< Null in a walk through the repository alone.
  FileAttributes* attributes = nullptr;
  RcsFile rcs = {};  ///< Null if there is none, or it was not asked for.
};

/// The current directory, once its files have been visited.
struct FinishedDirectory {
  std::string update_dir;  ///< `.` at the top.
  std::string repository;
  Entries* entries;
  FileAttributes& attributes;
};

/// A directory that the walk is about to enter, or is about to leave.
struct Subdirectory {
  std::string name;  ///< From its parent.
  std::string update_dir;
  std::string repository;  ///< As the parent's implies it; empty if that has none.
  Entries* parent_entries;
};

enum class DirectoryAction { process, skip_files, skip_dirs, skip_all };

/// Any may be left out. The numbers are error counts; a callback that is given one returns the
/// count to go on with.
struct WalkCallbacks {
  /// Under the directory's lock, before its files.
  std::function<void(const std::string& repository, const std::string& update_dir)>
      files_begin_proc = {};
  std::function<int(file_context& file)> file_proc = {};
  std::function<int(int errors, const FinishedDirectory& directory)> files_done_proc = {};
  /// Called from the parent directory.
  std::function<DirectoryAction(const Subdirectory& directory)> dir_enter_proc = {};
  /// Called from within the directory.
  std::function<int(int errors, const Subdirectory& directory)> dir_leave_proc = {};
};

/// Where the names of files and directories come from.
struct Sources {
  bool local = true;  ///< The working copy. Without it, the current directory is a repository's.
  bool repository = false;
  bool attic = false;
};

/// Held on a repository directory from before its first RCS file is read until after its last.
enum class WalkLock { none, read, write };

struct WalkOptions {
  Arguments names = {};  ///< Files and directories; none for the current directory.
  bool local = false;    ///< Stay out of subdirectories.
  Sources which = {};
  bool aflag = false;
  WalkLock lock = WalkLock::none;
  std::string update_dir = {};  ///< What messages call the directory in which the walk starts.
  bool parse_rcs = false;
};

/// Walks depth first, in the byte order of names, with each directory current in its turn.
/// Returns the number of errors.
int start_recursion(const WalkCallbacks& callbacks, const WalkOptions& options);

/// A `dir_enter_proc` that says, unless quiet, for instance "Examining src".
std::function<DirectoryAction(const Subdirectory&)> announce(const char* activity);

/// Write-locks every repository directory that such a walk through the working copy would visit.
[[nodiscard]] DirectoryLocks lock_tree_for_write(const Arguments& names, bool local,
                                                 bool aflag = false);

}  // namespace zeb
