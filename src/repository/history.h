// Appending to the repository's history file.
#pragma once

#include <string>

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
  /// Appends the record in one write. Failure is fatal.
  void history_write(const HistoryEvent& event);
};

}  // namespace zeb
