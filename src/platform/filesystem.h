// Operations on files and directories by name. This is where -n and -t act.
//
// A function that returns false or nothing leaves the reason in `errno` and prints no message.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"

namespace zeb {

/// These follow symbolic links, `link_status` and `islink` aside.
std::optional<struct stat> file_status(const std::string& path);
std::optional<struct stat> link_status(const std::string& path);
bool isdir(const std::string& path);
bool isfile(const std::string& path);  ///< Something of any kind has that name.
/// Nothing has that name, and nothing but missing directories stands in the way of making it.
bool is_missing(const std::string& path);
bool islink(const std::string& path);
bool isreadable(const std::string& path);
bool iswritable(const std::string& path);
bool isaccessible(const std::string& path, int access);

/// Whether both paths lead to one and the same file or directory.
bool same_file(const std::string& first, const std::string& second);

/// Whether two files hold different bytes. Failures are fatal.
bool xcmp(const std::string& first, const std::string& second);

struct DirectoryEntry {
  enum class Kind { file, directory, link, other };
  std::string name;
  Kind kind;
};

struct DirectoryListing {
  std::vector<DirectoryEntry> entries;  ///< In the system's order, without `.` and `..`.
  int open_error = 0;
  int read_error = 0;
};

DirectoryListing list_directory(const std::string& path);

// These do nothing under -n, and report success.

/// When a copy reaches the disk: before the call returns, or at a later `sync_file_system`.
enum class Sync { now, later };

/// Copies the bytes, the times and the permissions, to a new file that takes the place of whatever
/// had the name, a symbolic link included. Failures are fatal.
void copy_file(const std::string& from, const std::string& to, Sync sync = Sync::now);

/// The same, for a copy that keeps what a file held before something else is written in its
/// place. Returns once what is written from now on gets a later stamp than the copy has, so that
/// the copy, moved back, shows as a change.
void copy_aside(const std::string& from, const std::string& to);

/// Takes the place of whatever `to` names, in one step. Failure is fatal.
void rename_file(const std::string& from, const std::string& to);
bool unlink_file(const std::string& path);
/// Removes a file, or a directory with everything in it.
bool unlink_file_dir(const std::string& path);
/// Failure is fatal, also when the directory exists.
void make_directory(const std::string& path);
/// Makes the missing parents too. Failure is a warning.
void make_directories(const std::string& path);
/// Makes a directory of the repository, under the repository's umask.
bool make_shared_directory(const std::string& path);
/// Waits until all that was written to the file system of `path` has reached the disk.
bool sync_file_system(const std::string& path);

// These act under -n as well.

/// Of several processes that try at once, exactly one succeeds.
bool create_directory(const std::string& path);
bool remove_empty_directory(const std::string& path);

/// Returns whether the directory is new. Failure is fatal.
bool mkdir_if_needed(const std::string& path);
/// Removes a directory with everything in it. A symbolic link is removed, never followed.
bool deep_remove_dir(const std::string& path);
bool set_permissions(const std::string& path, mode_t permissions);
/// Sets the access and modification times.
bool set_file_time(const std::string& path, std::time_t time);

enum class Access { read_only, writable };

/// Takes all write permissions away, or gives back those the user's umask allows.
/// Failure is a warning.
void xchmod(const std::string& path, Access access);

/// `permissions` as `xchmod` would leave them.
mode_t with_access(mode_t permissions, Access access);

/// The umask with which the program was started.
mode_t user_umask();

/// Sets the process's umask until the end of the scope.
class [[nodiscard]] ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask);
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;
  ~ScopedUmask();

 private:
  mode_t saved_;
};

/// The absolute path, free of symbolic links, of something that exists.
MaybeString real_path(const std::string& path);

MaybeString xgetwd();
bool change_directory(const std::string& path);

/// Returns to the present directory at the end of the scope. Failure either way is fatal, since
/// every relative name would go astray.
class [[nodiscard]] saved_dir {
 public:
  saved_dir();
  /// Also enters `path`, or fails with "could not chdir to %s".
  explicit saved_dir(const std::string& path);
  saved_dir(const saved_dir&) = delete;
  saved_dir& operator=(const saved_dir&) = delete;
  ~saved_dir() noexcept(false);

  /// Returns there now, too.
  void restore_cwd() const;

 private:
  Descriptor directory_;
};

}  // namespace zeb
