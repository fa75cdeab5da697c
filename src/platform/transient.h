// Files that exist only while some work is under way. Unless that work is declared finished,
// every way out, a fatal error and a caught signal included, leaves the disk as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/leftover.h"

namespace zeb {

struct ReplacementOptions {
  Mode mode = Mode::text;
  /// Exactly these from the start, whatever the umask. Otherwise those of any new file.
  std::optional<mode_t> permissions = {};
  /// The sibling is a lock file: if it exists it is someone else's, and creation fails.
  /// Otherwise it is taken for the remains of a crash, and removed.
  bool exclusive = false;
  /// The bytes reach the disk before the rename.
  bool durable = false;
};

/// New contents for `target`, written to a `sibling` and renamed over it by `commit`.
/// Readers see the old contents or the new, never a mixture.
///
/// False, with `errno` set, if the sibling could not be created.
class Replacement : public File {
 public:
  Replacement(std::string target, std::string sibling, const ReplacementOptions& options = {});
  /// With a sibling that no other process would choose, and that did not exist: whatever has the
  /// name already, a stale sibling or a user's file, is left alone and another name is taken.
  explicit Replacement(const std::string& target, const ReplacementOptions& options = {});

  const std::string& sibling() const { return sibling_; }

  /// Completes the sibling. False, with `errno` set, if any of it was not written.
  [[nodiscard]] bool finish();

  /// Finishes, and renames (not under -n). Failure is fatal.
  void commit();

  /// The same, where failure is a false result with `errno` set.
  [[nodiscard]] bool try_commit();

 private:
  std::string target_;
  std::string sibling_;
  bool durable_;
  Leftover leftover_;
};

/// The step of writing a file that failed, with the system's error number then.
struct WriteFailure {
  enum class Step { open, write, close };
  Step step;
  int error;
};

/// Writes a small text file. One that exists is replaced in one step, and a new one is removed
/// again unless it is complete: readers see the old contents or the new, never a part.
/// Nothing happens under -n.
[[nodiscard]] std::optional<WriteFailure> try_write_text_file(const std::string& path,
                                                              std::string_view text);

/// What each failure of `write_text_file` says, of the file shown.
struct WriteMessages {
  const char* open = "cannot open %s";
  const char* write = "write to %s failed";
  const char* close = "cannot close %s";
};

/// The same, where failures are fatal and call it `shown`.
void write_text_file(const std::string& path, const std::string& shown, std::string_view text,
                     const WriteMessages& messages = {});

/// A new file in the temporary directory, open for writing, that only its owner can read.
class TemporaryFile : public File {
 public:
  const std::string& path() const { return path_; }

  /// Removes it now. False, with `errno` set, if that fails.
  bool remove() { return leftover_.undo(); }

  /// Leaves it for the user.
  void keep() { leftover_.keep(); }

 private:
  friend TemporaryFile zeb_temp_name(Mode mode);
  TemporaryFile(File file, const std::string& path)
      : File(std::move(file)), path_(path), leftover_(Leftover::file(path)) {}

  std::string path_;
  Leftover leftover_;
};

/// Failure is fatal.
TemporaryFile zeb_temp_name(Mode mode = Mode::text);

/// A new directory in the temporary directory that only its owner can enter. It is removed with
/// everything in it; after a signal, provided that it holds no more than the `expected` files.
class TemporaryDirectory {
 public:
  /// Failure is fatal.
  explicit TemporaryDirectory(const Arguments& expected);
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<Leftover> leftovers_;
};

}  // namespace zeb
