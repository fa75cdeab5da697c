/*
 * Makes and removes the names in a repository directory that stand for locks. set_lock creates the
 * master directory; read_lock gives it back once its own file is there, while write_lock keeps it.
 * Each of these tries once and returns an Outcome, and the waiting is left to await_as_reader and
 * Writer_Lock, which try again while the answer is busy. Whatever gets created is recorded in a
 * Leftover, so that the destructor can undo it, or Lock_Cleanup on a signal.
 */
#include "repository/locks.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/users.h"
#include "repository/layout.h"

namespace zeb {
namespace {

using namespace std::chrono_literals;
using Outcome = DirectoryLock::Outcome;

// Must stay in lower case, since readers_exist compares it with names that it has put in lower
// case.
constexpr const char* read_lock_prefix = "#zeb.rfl.";
constexpr const char* write_lock_prefix = "#zeb.wfl.";

std::string lock_file_path(const std::string& directory, const char* prefix) {
  return concat(directory, "/", prefix, process_name());
}

/// True, after a message, if this process holds a lock on the directory.
bool is_asked_twice(const std::string& directory, const char* operation) {
  const bool reading = Leftover::includes(lock_file_path(directory, read_lock_prefix));
  if (!reading && !Leftover::includes(lock_file_path(directory, write_lock_prefix))) return false;
  error("%s called while %s locks set - Help!", operation, reading ? "read" : "write");
  return true;
}

std::string time_of_day() {
  const std::time_t now = current_time();
  std::tm local{};
  localtime_r(&now, &local);
  return format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

/// Paces the attempts at a busy lock, and keeps the user informed: at once whenever another
/// directory keeps us waiting, and every 30 seconds while the same one does.
class Patience {
 public:
  // The pause grows by half with each call, up to a second: 5, 7, 10, 15, 22 ms and so on, rounded
  // down.
  void lock_wait(const std::string& directory, const std::string& holder) {
    const auto now = std::chrono::steady_clock::now();
    if (awaited_ != directory || now - last_message_ >= 30s) {
      error("[%8.8s] waiting for %s's lock in %s", time_of_day().c_str(), holder.c_str(),
            directory.c_str());
      last_message_ = now;
    }
    awaited_ = directory;
    sleep_for(pause_);
    pause_ = std::min(pause_ * 3 / 2, 1000ms);
  }

  void obtained() const {
    if (awaited_) error("[%8.8s] obtained lock in %s", time_of_day().c_str(), awaited_->c_str());
  }

 private:
  MaybeString awaited_;
  std::chrono::steady_clock::time_point last_message_;
  std::chrono::milliseconds pause_ = 5ms;
};

[[noreturn]] void give_up_reading() { fatal("read lock failed - giving up"); }

// A busy attempt leaves nothing behind, so the same lock object can be tried again; only its
// holder changes.
DirectoryLock await_as_reader(const std::string& directory, Outcome (DirectoryLock::*attempt)()) {
  DirectoryLock lock(directory);
  Patience patience;
  Outcome outcome = Outcome::busy;
  while ((outcome = (lock.*attempt)()) == Outcome::busy) {
    patience.lock_wait(directory, lock.holder());
  }
  if (outcome == Outcome::failed) give_up_reading();
  patience.obtained();
  return lock;
}

/// Without those that are another name for an earlier one: we would wait there for ourselves.
std::vector<std::string> distinct(const std::vector<std::string>& directories) {
  if (directories.size() < 2) return directories;
  std::set<std::pair<dev_t, ino_t>> seen;
  std::vector<std::string> kept;
  for (const std::string& directory : directories) {
    const auto status = file_status(directory);
    if (!status || seen.emplace(status->st_dev, status->st_ino).second) kept.push_back(directory);
  }
  return kept;
}

}  // namespace

DirectoryLock::~DirectoryLock() {
  // The lock file goes first: with the master gone before it, another process could get in while a
  // writer's file still stood there.
  if (!file_.undo() && errno != ENOENT) {
    error(errno, "failed to remove lock %s", file_path_.c_str());
  }
  if (!master_.undo()) {
    error(errno, "failed to remove lock dir %s/%s", directory_.c_str(), master_lock_name);
  }
}

Outcome DirectoryLock::read_lock() {
  const CriticalSection section;  // One for all three steps costs less than one for each.
  const Outcome outcome = set_lock();
  if (outcome == Outcome::failed) {
    error("failed to obtain dir lock in repository `%s'", directory_.c_str());
  }
  if (outcome != Outcome::taken) return outcome;
  const bool registered = create_lock_file(read_lock_prefix, "read");
  // The file alone now keeps writers out, so the master is free for the next reader. It is given
  // back after a failure too.
  clear_lock();
  return registered ? Outcome::taken : Outcome::failed;
}

Outcome DirectoryLock::write_lock() {
  if (const Outcome outcome = set_lock(); outcome != Outcome::taken) return outcome;
  // Checked under the master, which a reader needs in order to register, so no new one can slip in
  // afterwards.
  const bool busy = readers_exist();
  if (!busy && create_lock_file(write_lock_prefix, "write")) return Outcome::taken;
  clear_lock();
  return busy ? Outcome::busy : Outcome::failed;
}

Outcome DirectoryLock::set_lock() {
  const std::string path = join_path(directory_, master_lock_name);
  const ScopedUmask shared(settings().zebumask);
  // Keeps the creation and its record in master_ together, or a signal in between would leave a
  // directory that Lock_Cleanup does not know of.
  const CriticalSection section;
  // Creation is test and claim in one. If the name is taken but has vanished by the time its owner
  // is looked up, the loop tries again at once instead of reporting busy.
  while (!create_directory(path)) {
    if (errno != EEXIST) {
      error(errno, "failed to create lock directory in repository `%s'", directory_.c_str());
      return Outcome::failed;
    }
    if (const auto status = link_status(path)) {
      holder_ = user_name(status->st_uid);
      return Outcome::busy;
    }
    if (errno != ENOENT) {
      error(errno, "couldn't stat lock directory `%s'", path.c_str());
      return Outcome::failed;
    }
  }
  master_ = Leftover::directory(path);
  return Outcome::taken;
}

void DirectoryLock::clear_lock() {
  if (!master_.undo()) {
    error(errno, "failed to remove lock dir `%s/%s'", directory_.c_str(), master_lock_name);
  }
}

bool DirectoryLock::readers_exist() {
  const DirectoryListing listing = list_directory(directory_);
  if (listing.open_error != 0) {
    fatal(listing.open_error, "cannot open directory %s", directory_.c_str());
  }
  if (listing.read_error != 0) {
    error(listing.read_error, "error reading directory %s", directory_.c_str());
  }
  for (const DirectoryEntry& entry : listing.entries) {
    // The test for `#` spares other names the conversion. Letter case is ignored:
    // `#ZEB.RFL.host.12` counts as a reader.
    if (!entry.name.starts_with('#') || !to_lower(entry.name).starts_with(read_lock_prefix)) {
      continue;
    }
    const std::string path = join_path(directory_, entry.name);
    // Whoever left it is the one to ask, even if it is a link to someone else's file.
    if (const auto status = link_status(path)) {
      holder_ = user_name(status->st_uid);
    } else if (errno != ENOENT) {
      error(errno, "cannot stat %s", path.c_str());
    }
    return true;
  }
  return false;
}

bool DirectoryLock::create_lock_file(const char* prefix, const char* kind) {
  file_path_ = lock_file_path(directory_, prefix);
  const CriticalSection section;
  // Whatever has the name already is no lock of ours, even if it bears our name: it is neither
  // followed nor emptied, and stays when we go. Waiting for it to go could take for ever.
  File file = File::create_new(file_path_, Mode::text);
  // Recorded before the close, so that the destructor removes the file even if closing fails.
  if (file) file_ = Leftover::file(file_path_);
  if (file && file.close()) return true;
  error(errno, "cannot create %s lock in repository `%s'", kind, directory_.c_str());
  return false;
}

DirectoryLock Reader_Lock(const std::string& directory) {
  if (settings().noexec) return {};
  if (is_asked_twice(directory, "Reader_Lock")) give_up_reading();
  return await_as_reader(directory, &DirectoryLock::read_lock);
}

DirectoryLock lock_among_readers(const std::string& directory) {
  if (settings().noexec) return {};
  // There is no is_asked_twice here: the caller is a reader already, and the check would turn it
  // away.
  return await_as_reader(directory, &DirectoryLock::set_lock);
}

DirectoryLocks Writer_Lock(const std::vector<std::string>& directories) {
  if (settings().noexec) return {};
  const std::vector<std::string> wanted = distinct(directories);
  DirectoryLocks locks;
  Patience patience;
  while (locks.size() < wanted.size()) {
    // The number of locks held is also the index of the next directory. With a and b taken and c
    // busy, all are released and the next round begins at a.
    const std::string& directory = wanted[locks.size()];
    const Outcome outcome = locks.emplace_back(directory).write_lock();
    if (outcome == Outcome::taken) continue;
    // Copied, because clear destroys the lock that owns this string.
    const std::string holder = locks.back().holder();
    locks.clear();
    if (outcome == Outcome::failed) error("lock failed - giving up");
    // Asked after the release, so a lock found here comes from an earlier call and would not go
    // away while we wait.
    if (outcome == Outcome::failed || is_asked_twice(directory, "Writer_Lock")) {
      fatal("lock failed - giving up");
    }
    patience.lock_wait(directory, holder);
  }
  patience.obtained();
  return locks;
}

DirectoryLocks lock_dir_for_write(const std::string& directory) { return Writer_Lock({directory}); }

void Lock_Cleanup(int /*signal*/) { Leftover::undo_all(); }

}  // namespace zeb
