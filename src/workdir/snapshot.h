// Keeping an entry truthful while the user may go on editing the file that is being committed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file.h"

namespace zeb {

/// What a working file held at one moment, without the bulk of it.
class Snapshot {
 public:
  /// `stamp` must have been taken before `text` was read. Any later edit then changes the stamp,
  /// unless it falls within the same second.
  Snapshot(std::string stamp, std::string_view text, Mode mode)
      : stamp_(std::move(stamp)), digest_(digest(text)), mode_(mode) {}

  const std::string& stamp() const { return stamp_; }
  void set_stamp(std::string stamp) { stamp_ = std::move(stamp); }
  bool is_of(std::string_view text) const { return digest(text) == digest_; }

  /// Whether the file can be read and still holds that text.
  bool still_in(const std::string& path) const;

 private:
  static std::size_t digest(std::string_view text) { return std::hash<std::string_view>()(text); }

  std::string stamp_;
  std::size_t digest_;
  Mode mode_;
};

/// Catches the edits that fall within the second of a recorded stamp. When destroyed it waits that
/// second out, once for all files, and gives a later stamp to each that has changed.
class LateEdits {
 public:
  LateEdits() = default;
  LateEdits(const LateEdits&) = delete;
  LateEdits& operator=(const LateEdits&) = delete;
  ~LateEdits();

  /// For a file of the current directory whose entry records the snapshot's stamp.
  void look_out_for(const std::string& file, const Snapshot& snapshot);

 private:
  struct Recent {
    std::string path;
    Snapshot snapshot;
  };

  std::time_t start_ = current_time();
  std::vector<Recent> files_;
};

}  // namespace zeb
