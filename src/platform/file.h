// Open files, and reading or writing a whole file at once. Nothing here looks at -n.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/sink.h"
#include "base/strings.h"

namespace zeb {

/// Text has the host's line ends on disk and LF in memory; binary bytes pass unchanged.
enum class Mode { text, binary };

/// What reading these bytes from a file would give.
std::string from_disk(std::string bytes, Mode mode);

/// Owns a file descriptor. None of ours is inherited by child programs.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor();

  explicit operator bool() const { return number_ >= 0; }
  int number() const { return number_; }

  /// False, with `errno` set, if the system reports a failure.
  bool close();

 private:
  int number_ = -1;
};

/// Reads what one system call gives, which is nothing only at the end of the file, and returns how
/// many bytes that was. On failure it returns nothing, and `errno` says why.
std::optional<std::size_t> read_some(int descriptor, std::span<char> buffer);

/// The same, until `buffer` is full or the file ends.
std::optional<std::size_t> block_read(int descriptor, std::span<char> buffer);

/// Writes all the bytes; false, with `errno` set, if it cannot.
bool block_write(int descriptor, std::string_view bytes);

/// An open file. It prints nothing: a failure is a false or absent result with `errno` set.
/// Writes are buffered, and their first failure is kept for `flush` and `close` to report.
/// What is still in the buffer when a file is destroyed without `close` is dropped.
class File : public Sink {
 public:
  File() = default;
  File(Descriptor descriptor, Mode mode) : descriptor_(std::move(descriptor)), mode_(mode) {}

  static File open(const std::string& path, Mode mode);
  /// The same for a file that is written back where it was read, such as a store of the
  /// repository's: a symbolic link in its place is never followed (ELOOP), since what it leads to
  /// would be copied in.
  static File open_own(const std::string& path, Mode mode);
  /// Creates the file or empties it. The umask applies to the `permissions`.
  static File create(const std::string& path, Mode mode, mode_t permissions = 0666);
  /// Fails if anything has that name, a symbolic link included.
  static File create_new(const std::string& path, Mode mode, mode_t permissions = 0666);
  /// For `append_whole`. Creates the file if need be. A symbolic link is never followed: the
  /// open fails with ELOOP.
  static File append(const std::string& path, Mode mode);
  /// The same for a file that must exist already.
  static File append_existing(const std::string& path, Mode mode);

  explicit operator bool() const { return static_cast<bool>(descriptor_); }
  int descriptor() const { return descriptor_.number(); }
  std::optional<struct stat> status() const;

  /// Whether `read_all` would give `text`. It reads a block at a time, up to the first difference.
  std::optional<bool> holds(std::string_view text);

  /// Everything from the present position on.
  MaybeString read_all();
  /// The same, passed on a block at a time. False, with `errno` set, if reading fails.
  [[nodiscard]] bool read_into(Sink& sink);
  /// Leaves the position where it is.
  std::optional<char> byte_at(off_t offset) const;
  /// The first `size` bytes, unchanged whatever the mode. Leaves the position where it is.
  MaybeString bytes_before(off_t size) const;
  [[nodiscard]] bool truncate(off_t size);

  void write(std::string_view bytes) override;
  /// Adds the record at the end of a file open for appending, after what is buffered. Unless all
  /// of it is written, the file is left as it was, so the next record never follows a part of it.
  /// Other processes that append to the file this way wait meanwhile, and no signal comes
  /// between. False, with `errno` set.
  [[nodiscard]] bool append_whole(std::string_view record);
  [[nodiscard]] bool flush();
  /// Flushes, and waits until the bytes have reached the disk.
  [[nodiscard]] bool sync();
  [[nodiscard]] bool close();

 private:
  /// Hands `take` one block after another, with line ends as in memory, while it returns true.
  /// Whether it took all; nothing, with `errno` set, if reading fails.
  std::optional<bool> read_blocks(const std::function<bool(std::string_view)>& take);
  void write_unchanged(std::string_view bytes);
  void write_through(std::string_view bytes);

  Descriptor descriptor_;
  Mode mode_ = Mode::binary;
  std::string pending_;
  int failure_ = 0;
};

/// The same, where a failure is fatal: "cannot open %s".
File open_file(const std::string& path, Mode mode);
File create_file(const std::string& path, Mode mode);

/// The contents of a regular file, and nothing for any other kind. Without a `path`, standard
/// input. Failures are fatal, and call the file `shown`.
std::string get_file(const MaybeString& path, const std::string& shown, Mode mode);

/// The contents of a line file that need not exist; `split_lines` takes it apart. Any other
/// failure is a warning: "cannot open %s" or "cannot read %s".
MaybeString read_optional_file(const std::string& path);

}  // namespace zeb
