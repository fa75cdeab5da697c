// The repository's history file: one line for each event, appended and never changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace zeb {

/// One event.
struct HistoryEvent {
  char type;  ///< One of `TOEFWUCGMAR`.
  /// Where it happened, from the starting directory; for `T`, what selected the revisions.
  std::string update_dir = {};
  std::string revisions = {};
  std::string name = {};        ///< Of the file, module or directory.
  std::string repository = {};  ///< The full path of the repository directory.
};

/// Records a command's events, if the repository keeps a history file and logging is on.
class HistoryLog {
 public:
  HistoryLog() = default;
  HistoryLog(HistoryLog&&) noexcept = default;
  ~HistoryLog();

  /// Appends the record whole or not at all, never through a symbolic link. Failure is fatal.
  void history_write(const HistoryEvent& event);

 private:
  bool open();

  bool absent_ = false;
  std::string path_;
  std::string start_directory_;
  File file_;
};

/// A record as it is read back. Its texts are pieces of the line; what the line lacks is empty.
struct hrec {
  char type = '\0';
  std::int64_t time = 0;
  std::string_view user = {};
  /// The working directory is this, followed by the `tail` that it shares with the repository.
  std::string_view directory = {};
  std::string_view tail = {};
  std::string_view repository = {};  ///< Below the root; for `T`, what selected the revisions.
  std::string_view revisions = {};
  std::string_view name = {};

  /// Whether the record is about a whole module rather than one file.
  bool is_about_module() const { return type == 'T' || type == 'O' || type == 'E' || type == 'F'; }
  std::string_view module() const { return is_about_module() ? name : std::string_view(); }
};

/// Nothing for a blank line.
std::optional<hrec> fill_hrec(std::string_view line);

/// Where the command started, as its records name it: with `~` for the home directory.
std::string start_directory();

}  // namespace zeb
