// Locks on repository directories, which keep the processes of all users apart.
//
// Creating the directory `#zeb.lock` is the atomic step. A reader holds it just long enough to
// leave a file `#zeb.rfl.host.pid`; a writer needs all such files gone, leaves `#zeb.wfl.host.pid`
// and holds on to it. Nobody ever removes another process's lock, however old.
#pragma once

#include <string>
#include <vector>

#include "platform/leftover.h"

namespace zeb {

/// This process's lock on one directory, held until it is destroyed.
class [[nodiscard]] DirectoryLock {
 public:
  enum class Outcome { taken, busy, failed };

  /// Holds nothing yet.
  DirectoryLock() = default;
  explicit DirectoryLock(std::string directory) : directory_(std::move(directory)) {}
  DirectoryLock(DirectoryLock&&) noexcept = default;
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  ~DirectoryLock();

  /// One attempt each. A failure has been reported; `holder` tells who keeps the directory busy.
  /// Lock files are made anew: if something has this process's name for one already, the lock
  /// fails, since nobody else would remove it.
  Outcome read_lock();
  Outcome write_lock();
  Outcome set_lock();  ///< `#zeb.lock` alone.
  const std::string& holder() const { return holder_; }

 private:
  void clear_lock();
  bool readers_exist();
  bool create_lock_file(const char* prefix, const char* kind);

  std::string directory_;
  std::string holder_ = "unknown";
  std::string file_path_;
  Leftover master_;
  Leftover file_;
};

using DirectoryLocks = std::vector<DirectoryLock>;

// Each of these waits for as long as it takes, and takes no lock under -n. Failure is fatal.
// So is asking for a directory that this process has locked already: it would wait for itself.

DirectoryLock Reader_Lock(const std::string& directory);

/// For a reader, to keep the other readers from changing what it is about to change.
DirectoryLock lock_among_readers(const std::string& directory);

/// Takes all or none, in the order given, so that two writers never wait for each other.
[[nodiscard]] DirectoryLocks Writer_Lock(const std::vector<std::string>& directories);

[[nodiscard]] DirectoryLocks lock_dir_for_write(const std::string& directory);

/// Releases every lock, and whatever else this process must not leave behind, from a signal
/// handler. Everywhere else the owners of the locks do that.
void Lock_Cleanup(int signal);

}  // namespace zeb
