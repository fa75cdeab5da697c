/*
 * Opens, reads and writes files through system calls, and converts line ends for text on hosts
 * that need it. Sequential reads go through `read_some`; `pread` serves where the position must
 * stay. Buffered writes gather in `pending_` and go out through `write_through`, which stops at
 * the first failure, and `flush` and `close` then report it. `append_whole` empties that buffer,
 * then writes one record directly under a lock. The functions at the end wrap all this and turn
 * failures into messages.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <tuple>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/hosts/conventions.h"
#include "platform/signals.h"

namespace zeb {
namespace {

constexpr std::size_t buffer_size = 64 * std::size_t{1024};

bool converts_line_ends(Mode mode) { return mode == Mode::text && host.crlf_line_ends; }

File open_with(const std::string& path, int flags, Mode mode, mode_t permissions) {
  return {Descriptor(::open(path.c_str(), flags | O_CLOEXEC, permissions)), mode};
}

File open_for_reading(const std::string& path, int flags, Mode mode) {
  // Waiting for someone to write to a named pipe would keep the repository locked for ever.
  File file = open_with(path, flags | O_RDONLY | O_NONBLOCK, mode, 0);
  // On success the descriptor keeps O_NONBLOCK, which is why `read_some` has to wait on EAGAIN.
  if (file || errno != EWOULDBLOCK) return file;
  // A file server holds a lease, and will give it up.
  return open_with(path, flags | O_RDONLY, mode, 0);
}

/// Waits for the other processes that append to the file, and lets them go on again at the end
/// of the scope. Where the file system keeps no locks, the record is written all the same.
class AppendLock {
 public:
  explicit AppendLock(int descriptor) : descriptor_(descriptor) { set(F_WRLCK); }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;
  ~AppendLock() {
    // Unlocking must not hide the `errno` that `write_at_end` left for the caller.
    const ScopedValue keep_errno(errno, errno);
    set(F_UNLCK);
  }

 private:
  void set(short type) const {
    struct flock whole {};
    // `l_start` and `l_len` stay 0, which locks from the first byte to the end, however far the
    // file grows.
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    while (::fcntl(descriptor_, F_SETLKW, &whole) != 0 && errno == EINTR) {
    }
  }

  int descriptor_;
};

/// Writes the bytes at the end, or else takes away again those that were written.
bool write_at_end(int descriptor, std::string_view bytes) {
  off_t start = -1;
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 sets no `errno` and could repeat for ever, so it is taken as EIO.
    if (count <= 0) {
      const int reason = count < 0 ? errno : EIO;
      // Should that fail too, the reason why the record was not written is still the one to tell.
      if (start >= 0) std::ignore = ::ftruncate(descriptor, start);
      errno = reason;
      return false;
    }
    // With O_APPEND the position is sure to be at the end only after a write. If 30 of 50 bytes go
    // onto a 100-byte file, the position is 130 and `start` becomes 100, the size to cut back to.
    if (start < 0) start = ::lseek(descriptor, 0, SEEK_CUR) - count;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace

std::string from_disk(std::string bytes, Mode mode) {
  if (converts_line_ends(mode)) return replace_all(bytes, "\r\n", "\n");
  return bytes;
}

Descriptor::~Descriptor() {
  // Lets a function fail, drop its file and still hand the reason to its caller.
  const ScopedValue keep_errno(errno, errno);
  close();
}

// Gives up the number before closing, so that a second call or the destructor cannot close a
// descriptor that has since been reused, even after a failure. Already closed counts as success.
bool Descriptor::close() { return number_ < 0 || ::close(std::exchange(number_, -1)) == 0; }

std::optional<std::size_t> read_some(int descriptor, std::span<char> buffer) {
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
    if (count >= 0) return count;
    if (errno == EAGAIN) {  // A pipe, whose writer has more to say.
      pollfd readable{.fd = descriptor, .events = POLLIN, .revents = 0};
      ::poll(&readable, 1, -1);
    } else if (errno != EINTR) {
      return std::nullopt;
    }
  }
}

std::optional<std::size_t> block_read(int descriptor, std::span<char> buffer) {
  std::size_t total = 0;
  while (total < buffer.size()) {
    const auto count = read_some(descriptor, buffer.subspan(total));
    if (!count) return std::nullopt;
    if (*count == 0) break;
    total += *count;
  }
  return total;
}

bool block_write(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

File File::open(const std::string& path, Mode mode) { return open_for_reading(path, 0, mode); }

File File::open_own(const std::string& path, Mode mode) {
  return open_for_reading(path, O_NOFOLLOW, mode);
}

File File::create(const std::string& path, Mode mode, mode_t permissions) {
  return open_with(path, O_WRONLY | O_CREAT | O_TRUNC, mode, permissions);
}

File File::create_new(const std::string& path, Mode mode, mode_t permissions) {
  return open_with(path, O_WRONLY | O_CREAT | O_EXCL, mode, permissions);
}

File File::append(const std::string& path, Mode mode) {
  return open_with(path, O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW, mode, 0666);
}

File File::append_existing(const std::string& path, Mode mode) {
  return open_with(path, O_RDWR | O_APPEND | O_NOFOLLOW, mode, 0);
}

std::optional<struct stat> File::status() const {
  struct stat status;
  if (::fstat(descriptor(), &status) != 0) return std::nullopt;
  return status;
}

std::optional<bool> File::read_blocks(const std::function<bool(std::string_view)>& take) {
  std::array<char, buffer_size> block;
  std::string unread;
  for (;;) {
    const auto count = read_some(descriptor(), block);
    if (!count) return std::nullopt;
    if (*count == 0) return unread.empty() || take(unread);
    std::string piece = std::exchange(unread, {}).append(block.data(), *count);
    // The next block may hold the other half of a line end.
    if (converts_line_ends(mode_) && piece.ends_with('\r')) {
      // If one block ends in CR and the next begins with LF, the CR waits, joins the LF, and the
      // two become a single LF. A block of just a CR hands `take` an empty piece.
      piece.pop_back();
      unread = "\r";
    }
    if (!take(from_disk(std::move(piece), mode_))) return false;
  }
}

std::optional<bool> File::holds(std::string_view text) {
  const auto read = read_blocks([&](std::string_view piece) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
    return true;
  });
  // Text left over means that the file ended early: `ab` on disk against `abc` leaves `c`, so the
  // answer is false.
  return read ? std::optional(*read && text.empty()) : std::nullopt;
}

bool File::read_into(Sink& sink) {
  return read_blocks([&](std::string_view piece) {
           sink.write(piece);
           return true;
         })
      .has_value();
}

MaybeString File::read_all() {
  const auto known = status();
  if (!known) return std::nullopt;
  // With room for one byte more than expected, a regular file shows its end in a single read.
  const auto expected = static_cast<std::size_t>(known->st_size);
  std::string bytes(expected + 1, '\0');
  std::size_t length = 0;
  for (;;) {
    const auto count = read_some(descriptor(), std::span(bytes).subspan(length));
    if (!count) return std::nullopt;
    length += *count;
    // For a regular file of 100 bytes, a read of 100 into room for 101 shows the end. If it has
    // grown, a further byte arrives and reading goes on. Pipes, and files read from the middle,
    // end on a count of 0.
    if (*count == 0 || (length == expected && S_ISREG(known->st_mode))) break;
    // The buffer must never be full at the next read, since a read into no space returns 0 and
    // would pass for the end.
    if (length == bytes.size()) bytes.resize(length + length / 2 + buffer_size);
  }
  bytes.resize(length);
  return from_disk(std::move(bytes), mode_);
}

std::optional<char> File::byte_at(off_t offset) const {
  char byte = '\0';
  // At or past the end `pread` returns 0, so the result is absent there too, with `errno` left
  // alone.
  if (::pread(descriptor(), &byte, 1, offset) != 1) return std::nullopt;
  return byte;
}

MaybeString File::bytes_before(off_t size) const {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t length = 0;
  while (length < bytes.size()) {
    const ssize_t count = ::pread(descriptor(), bytes.data() + length, bytes.size() - length,
                                  static_cast<off_t>(length));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  bytes.resize(length);
  return bytes;
}

bool File::truncate(off_t size) { return ::ftruncate(descriptor(), size) == 0; }

void File::write(std::string_view bytes) {
  if (converts_line_ends(mode_)) return write_unchanged(replace_all(bytes, "\n", "\r\n"));
  write_unchanged(bytes);
}

bool File::append_whole(std::string_view record) {
  // Earlier writes come first, and a failure among them stops the record. A failure of the record
  // itself is not kept in `failure_`, so a later record can still be tried.
  if (!flush()) return false;
  const std::string bytes =
      converts_line_ends(mode_) ? replace_all(record, "\n", "\r\n") : std::string(record);
  // Taken before the critical section, so the wait for other processes lies outside it. On return
  // the section ends first, then the lock.
  const AppendLock others(descriptor());
  const CriticalSection section;
  return write_at_end(descriptor(), bytes);
}

void File::write_unchanged(std::string_view bytes) {
  // `pending_` never outgrows `buffer_size`. With 60,000 bytes pending, 10,000 more would pass
  // 65,536, so the old bytes go out and the new ones wait. A piece larger than the buffer is
  // written directly, still in order.
  if (pending_.size() + bytes.size() > buffer_size) {
    write_through(pending_);
    pending_.clear();
    if (bytes.size() > buffer_size) return write_through(bytes);
  }
  pending_.append(bytes);
}

void File::write_through(std::string_view bytes) {
  // After one failure nothing more is written, so no later bytes land behind a gap, and the first
  // reason stays.
  if (failure_ == 0 && !block_write(descriptor(), bytes)) failure_ = errno;
}

bool File::flush() {
  write_through(pending_);
  pending_.clear();
  if (failure_ != 0) errno = failure_;
  return failure_ == 0;
}

bool File::sync() {
  if (flush() && ::fsync(descriptor()) != 0) failure_ = errno;
  return failure_ == 0;
}

bool File::close() {
  write_through(pending_);
  pending_.clear();
  // The descriptor is closed whatever happened before; its error counts only if nothing failed
  // earlier.
  if (!descriptor_.close() && failure_ == 0) failure_ = errno;
  // Nothing is pending now, so this does not touch the closed descriptor; it sets `errno` and
  // gives the result.
  return flush();
}

File open_file(const std::string& path, Mode mode) {
  File file = File::open(path, mode);
  if (!file) fatal(errno, "cannot open %s", path.c_str());
  return file;
}

File create_file(const std::string& path, Mode mode) {
  File file = File::create(path, mode);
  if (!file) fatal(errno, "cannot open %s", path.c_str());
  return file;
}

std::string get_file(const MaybeString& path, const std::string& shown, Mode mode) {
  if (path) {
    struct stat status;
    // Looks at the kind before opening, so that a named pipe or device is left alone.
    if (::stat(path->c_str(), &status) != 0) fatal(errno, "can't stat %s", shown.c_str());
    if (!S_ISREG(status.st_mode)) return {};
  }
  // The duplicate lets `close` leave standard input itself open.
  File file = path ? open_file(*path, mode) : File(Descriptor(::dup(STDIN_FILENO)), mode);
  MaybeString contents = file.read_all();
  if (!contents) fatal(errno, "can't read %s", shown.c_str());
  if (!file.close()) error(errno, "cannot close %s", shown.c_str());
  return std::move(*contents);
}

MaybeString read_optional_file(const std::string& path) {
  File file = File::open(path, Mode::binary);
  if (!file) {
    // A missing file gives an absent result without a message.
    if (errno != ENOENT) error(errno, "cannot open %s", path.c_str());
    return std::nullopt;
  }
  MaybeString contents = file.read_all();
  if (!contents) error(errno, "cannot read %s", path.c_str());
  if (!file.close()) error(errno, "cannot close %s", path.c_str());
  return contents;
}

}  // namespace zeb
