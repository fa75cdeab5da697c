#include "client/pruning.h"

#include "base/messages.h"
#include "client/path_guard.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "workdir/admin.h"
#include "workdir/entries.h"

namespace zeb {

void Pruning::add_prune_candidate(std::string_view directory) {
  if (!enabled_) return;
  std::string path = tidy_path(directory);
  if (path.empty() || (!candidates_.empty() && candidates_.back() == path)) return;
  candidates_.push_back(std::move(path));
}

void Pruning::process_prune_candidates() {
  // Newest first, which takes a directory before its parent.
  for (; !candidates_.empty(); candidates_.pop_back()) {
    const std::string& path = candidates_.back();
    if (!isemptydir(path, Absence::allowed)) continue;
    if (!unlink_file_dir(path)) error(errno, "cannot remove %s", path.c_str());
    Subdir_Deregister(directory_part(path), last_component(path));
  }
}

}  // namespace zeb
