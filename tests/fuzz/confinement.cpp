// The linker's --wrap sends each call that CMakeLists.txt lists to its `__wrap_` function here.
#include "fuzz/confinement.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/filesystem.h"
#include "platform/paths.h"

namespace zeb {
namespace {

MaybeString bounds;

enum class Link { followed, itself };

/// The file that a call would act on, or else the directory in which it would make or remove one.
/// Nothing if the path leads nowhere, which makes the call fail.
MaybeString place_of(const std::string& path, Link link) {
  if (link == Link::followed || !islink(path)) {
    if (MaybeString place = real_path(path)) return place;
  }
  const std::string directory = directory_part(strip_trailing_slashes(path));
  return real_path(directory.empty() ? "." : directory);
}

bool out_of_bounds(const char* path, Link link) {
  if (!bounds || *path == '\0') return false;
  const MaybeString place = place_of(path, link);
  return place && !(*place + "/").starts_with(*bounds + "/");
}

const char* to_be_changed(const char* path, Link link = Link::itself) {
  if (!out_of_bounds(path, link)) return path;
  std::fprintf(stderr, "attempt to change `%s', which is out of bounds\n", path);
  std::abort();
}

int refuse() {
  errno = EACCES;
  return -1;
}

}  // namespace

Confinement::Confinement(const std::string& directory) { bounds = directory; }
Confinement::~Confinement() { bounds.reset(); }

extern "C" {

int __real_open64(const char* path, int flags, ...);
int __wrap_open64(const char* path, int flags, ...) {
  if ((flags & O_ACCMODE) == O_RDONLY) {
    return out_of_bounds(path, Link::followed) ? refuse() : __real_open64(path, flags, 0);
  }
  va_list rest;
  va_start(rest, flags);
  const mode_t permissions = flags & O_CREAT ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  const Link link = flags & O_EXCL ? Link::itself : Link::followed;
  return __real_open64(to_be_changed(path, link), flags, permissions);
}

int __real_truncate64(const char* path, off_t size);
int __wrap_truncate64(const char* path, off_t size) {
  return __real_truncate64(to_be_changed(path, Link::followed), size);
}

int __real_chmod(const char* path, mode_t permissions);
int __wrap_chmod(const char* path, mode_t permissions) {
  return __real_chmod(to_be_changed(path, Link::followed), permissions);
}

int __real_utimensat(int from, const char* path, const timespec* times, int flags);
int __wrap_utimensat(int from, const char* path, const timespec* times, int flags) {
  return __real_utimensat(from, to_be_changed(path, Link::followed), times, flags);
}

int __real_mkdir(const char* path, mode_t permissions);
int __wrap_mkdir(const char* path, mode_t permissions) {
  // What exists is left as it is, and making parents begins with trying those that do.
  return __real_mkdir(isdir(path) ? path : to_be_changed(path), permissions);
}

int __real_rmdir(const char* path);
int __wrap_rmdir(const char* path) { return __real_rmdir(to_be_changed(path)); }

int __real_unlink(const char* path);
int __wrap_unlink(const char* path) { return __real_unlink(to_be_changed(path)); }

int __real_rename(const char* from, const char* to);
int __wrap_rename(const char* from, const char* to) {
  return __real_rename(to_be_changed(from), to_be_changed(to));
}

pid_t __real_fork();
pid_t __wrap_fork() { return bounds ? refuse() : __real_fork(); }

int __real_socket(int domain, int type, int protocol);
int __wrap_socket(int domain, int type, int protocol) {
  return bounds ? refuse() : __real_socket(domain, type, protocol);
}

}  // extern "C"

}  // namespace zeb
