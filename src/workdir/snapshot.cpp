/*
 * Gives a new time to files whose text changed after a snapshot while their stamp stayed the same,
 * so that the change shows.
 */
#include "workdir/snapshot.h"

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "workdir/entries.h"

namespace zeb {

bool Snapshot::still_in(const std::string& path) const {
  File file = File::open(path, mode_);
  // A file that cannot be read counts as different.
  const MaybeString text = file ? file.read_all() : std::nullopt;
  return text && is_of(*text);
}

LateEdits::~LateEdits() {
  if (!files_.empty()) outwait_recorded_stamps();
  for (const auto& [path, snapshot] : files_) {
    if (time_stamp(path) != snapshot.stamp() || snapshot.still_in(path)) continue;
    if (!set_file_time(path, current_time())) error(errno, "cannot set time on %s", path.c_str());
  }
}

void LateEdits::look_out_for(const std::string& file, const Snapshot& snapshot) {
  if (time_of_stamp(snapshot.stamp()) < start_) return;
  // The full path is kept because another directory may be current when the destructor runs.
  files_.push_back({join_path(xgetwd().value_or(""), file), snapshot});
}

}  // namespace zeb
