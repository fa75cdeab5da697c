// Things on disk that must not outlive the program, however it ends.
#pragma once

#include <memory>
#include <string>

namespace zeb {

/// Owns one such thing and undoes it when destroyed, even under -n and from another directory.
/// All of them stand in one registry, through which a signal handler undoes them too.
///
/// Make the thing and its Leftover within one `CriticalSection`, so that no signal falls between.
class Leftover {
 public:
  /// Owns nothing.
  Leftover();
  Leftover(Leftover&&) noexcept;
  Leftover& operator=(Leftover&&) noexcept;
  ~Leftover();

  /// Undone by removing it.
  static Leftover file(const std::string& path);
  static Leftover directory(const std::string& path);

  explicit operator bool() const { return record_ != nullptr; }

  /// Undoes it now. False, with `errno` set, if that fails; it is not tried again.
  bool undo();

  /// Leaves it on disk for good.
  void keep();

  /// Whether this process has `path` to undo.
  static bool includes(const std::string& path);

  /// Undoes all of them, newest first. Async-signal-safe.
  static void undo_all();

 private:
  struct Record;
  explicit Leftover(std::unique_ptr<Record> record);

  std::unique_ptr<Record> record_;
};

}  // namespace zeb
