#include "platform/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/clock.h"
#include "platform/leftover.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/transient.h"

namespace zeb {
namespace {

using Block = std::array<char, 64 * std::size_t{1024}>;
using Kind = DirectoryEntry::Kind;

Kind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return Kind::file;
  if (S_ISDIR(mode)) return Kind::directory;
  return S_ISLNK(mode) ? Kind::link : Kind::other;
}

/// Without following a symbolic link.
Kind kind_of(const std::string& path) {
  const auto status = link_status(path);
  return status ? kind_of(status->st_mode) : Kind::other;
}

/// A text that the C library has allocated, or failed to.
MaybeString adopt(char* text) {
  const std::unique_ptr<char, decltype(&std::free)> owned(text, std::free);
  return text ? MaybeString(text) : std::nullopt;
}

/// A file being copied or compared, as `purpose` says in the messages.
class Source {
 public:
  Source(const std::string& path, File file, const char* purpose)
      : path_(path), file_(std::move(file)), purpose_(purpose) {}

  struct stat status() const {
    const auto status = file_.status();
    if (!status) fatal(errno, "cannot fstat %s", path_.c_str());
    return *status;
  }

  /// The next block; empty at the end.
  std::string_view read() {
    const auto count = block_read(file_.descriptor(), block_);
    if (!count) fatal(errno, "cannot read file %s for %s", path_.c_str(), purpose_);
    return {block_.data(), *count};
  }

 private:
  const std::string& path_;
  File file_;
  const char* purpose_;
  Block block_;
};

Source open_for_comparing(const std::string& path) {
  File file = File::open(path, Mode::binary);
  if (!file) fatal(errno, "cannot open file %s for comparing", path.c_str());
  return {path, std::move(file), "comparing"};
}

}  // namespace

std::optional<struct stat> file_status(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

std::optional<struct stat> link_status(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

bool isdir(const std::string& path) {
  const auto status = file_status(path);
  return status && S_ISDIR(status->st_mode);
}

bool isfile(const std::string& path) { return isaccessible(path, F_OK); }
bool is_missing(const std::string& path) { return !file_status(path) && errno == ENOENT; }
bool islink(const std::string& path) { return kind_of(path) == Kind::link; }
bool isreadable(const std::string& path) { return isaccessible(path, R_OK); }
bool iswritable(const std::string& path) { return isaccessible(path, W_OK); }

bool isaccessible(const std::string& path, int access) {
  return ::access(path.c_str(), access) == 0;
}

bool same_file(const std::string& first, const std::string& second) {
  const auto a = file_status(first);
  const auto b = file_status(second);
  return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

bool xcmp(const std::string& first, const std::string& second) {
  Source a = open_for_comparing(first);
  Source b = open_for_comparing(second);
  if (a.status().st_size != b.status().st_size) return true;
  for (;;) {
    const std::string_view block = a.read();
    if (block != b.read()) return true;
    if (block.empty()) return false;
  }
}

DirectoryListing list_directory(const std::string& path) {
  DirectoryListing listing;
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(path.c_str()), ::closedir);
  if (!directory) {
    listing.open_error = errno;
    return listing;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const Kind kind = entry->d_type == DT_UNKNOWN ? kind_of(join_path(path, name))
                                                  : kind_of(DTTOIF(entry->d_type));
    listing.entries.push_back({std::string(name), kind});
    errno = 0;
  }
  listing.read_error = errno;
  return listing;
}

void copy_file(const std::string& from, const std::string& to, Sync sync) {
  trace("-> copy(%s,%s)\n", from.c_str(), to.c_str());
  if (settings().noexec) return;

  File opened = File::open(from, Mode::binary);
  if (!opened) fatal(errno, "cannot open %s for copying", from.c_str());
  Source source(from, std::move(opened), "copying");
  const struct stat status = source.status();
  // Half a copy must not stay where a backup or a base copy is looked for, and whatever has the
  // name, a link a stranger planted included, is replaced rather than written through.
  Replacement target(to,
                     {.mode = Mode::binary, .permissions = status.st_mode & 0777 & ~user_umask()});
  if (!target) fatal(errno, "cannot create %s for copying", to.c_str());

  for (auto block = source.read(); !block.empty(); block = source.read()) {
    target.write(block);
    if (!target.flush()) fatal(errno, "cannot write file %s for copying", to.c_str());
  }
  if (sync == Sync::now && status.st_size > 0 && !target.sync()) {
    fatal(errno, "cannot fsync file %s after copying", to.c_str());
  }
  const std::array times = {status.st_atim, status.st_mtim};
  ::futimens(target.descriptor(), times.data());
  if (!target.finish()) fatal(errno, "cannot close %s", to.c_str());
  target.commit();
}

void copy_aside(const std::string& from, const std::string& to) {
  copy_file(from, to);
  if (const auto status = file_status(to)) outwait_stamp(status->st_mtime);
}

void rename_file(const std::string& from, const std::string& to) {
  trace("-> rename(%s,%s)\n", from.c_str(), to.c_str());
  if (settings().noexec) return;
  trace("-> unlink(%s)\n", to.c_str());  // The rename itself does it.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    fatal(errno, "cannot rename file %s to %s", from.c_str(), to.c_str());
  }
}

bool unlink_file(const std::string& path) {
  trace("-> unlink(%s)\n", path.c_str());
  return settings().noexec || ::unlink(path.c_str()) == 0;
}

bool unlink_file_dir(const std::string& path) {
  trace("-> unlink_file_dir(%s)\n", path.c_str());
  return settings().noexec || deep_remove_dir(path);
}

void make_directory(const std::string& path) {
  if (isfile(path) && !isdir(path)) error("%s already exists but is not a directory", path.c_str());
  if (!settings().noexec && !create_directory(path)) {
    fatal(errno, "cannot make directory %s", path.c_str());
  }
}

void make_directories(const std::string& path) {
  if (settings().noexec || create_directory(path) || errno == EEXIST) return;
  if (errno != ENOENT) return error(errno, "cannot make path to %s", path.c_str());
  const std::string parent = directory_part(path);
  if (parent.empty()) return;
  make_directories(parent);
  create_directory(path);
}

bool make_shared_directory(const std::string& path) {
  const ScopedUmask shared(settings().zebumask);
  return settings().noexec || create_directory(path);
}

bool sync_file_system(const std::string& path) {
  if (settings().noexec) return true;
  const File file = File::open(path, Mode::binary);
  return file && ::syncfs(file.descriptor()) == 0;
}

bool create_directory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool remove_empty_directory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool mkdir_if_needed(const std::string& path) {
  if (create_directory(path)) return true;
  if (errno != EEXIST) fatal(errno, "cannot make directory %s", path.c_str());
  return false;
}

bool deep_remove_dir(const std::string& path) {
  // With a slash at its end, the name of a link would stand for the directory it points to.
  const std::string name = strip_trailing_slashes(path);
  if (kind_of(name) != Kind::directory) return ::unlink(name.c_str()) == 0;
  if (remove_empty_directory(name)) return true;
  if (errno != ENOTEMPTY && errno != EEXIST) return false;

  const DirectoryListing listing = list_directory(name);
  errno = listing.open_error != 0 ? listing.open_error : listing.read_error;
  if (errno != 0) return false;
  for (const DirectoryEntry& entry : listing.entries) {
    if (!deep_remove_dir(join_path(name, entry.name))) return false;
  }
  return remove_empty_directory(name);
}

bool set_permissions(const std::string& path, mode_t permissions) {
  return ::chmod(path.c_str(), permissions) == 0;
}

bool set_file_time(const std::string& path, std::time_t time) {
  const std::array<timespec, 2> times = {{{time, 0}, {time, 0}}};
  return ::utimensat(AT_FDCWD, path.c_str(), times.data(), 0) == 0;
}

void xchmod(const std::string& path, Access access) {
  const auto status = file_status(path);
  if (!status) return error("cannot change mode of file %s; it does not exist", path.c_str());
  const mode_t present = status->st_mode & 07777;
  const mode_t wanted = with_access(present, access);
  if (wanted != present && ::chmod(path.c_str(), wanted) != 0) {
    error(errno, "cannot change mode of file %s", path.c_str());
  }
}

mode_t with_access(mode_t permissions, Access access) {
  if (access == Access::read_only) return permissions & ~mode_t{0222};
  const mode_t for_readers = (permissions & 0444) >> 1;
  return permissions | S_IWUSR | (for_readers & ~user_umask());
}

mode_t user_umask() {
  static const mode_t mask = [] {
    const mode_t found = ::umask(0);
    ::umask(found);
    return found;
  }();
  return mask;
}

ScopedUmask::ScopedUmask(mode_t mask) {
  user_umask();  // Learn it while it is still in force.
  saved_ = ::umask(mask);
}

ScopedUmask::~ScopedUmask() { ::umask(saved_); }

MaybeString real_path(const std::string& path) { return adopt(::realpath(path.c_str(), nullptr)); }

MaybeString xgetwd() { return adopt(::getcwd(nullptr, 0)); }

bool change_directory(const std::string& path) { return ::chdir(slashify(path).c_str()) == 0; }

saved_dir::saved_dir() : directory_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  if (directory_) return;
  error(errno, "cannot get current directory");
  error_exit();
}

saved_dir::saved_dir(const std::string& path) : saved_dir() {
  if (!change_directory(path)) fatal(errno, "could not chdir to %s", path.c_str());
}

saved_dir::~saved_dir() noexcept(false) {
  if (std::uncaught_exceptions() == 0) {
    restore_cwd();
  } else if (::fchdir(directory_.number()) != 0) {
    error(errno, "cannot return to the previous directory");
  }
}

void saved_dir::restore_cwd() const {
  if (::fchdir(directory_.number()) != 0) fatal(errno, "cannot return to the previous directory");
}

}  // namespace zeb
