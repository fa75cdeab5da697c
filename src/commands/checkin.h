// Checking one working file in, and bringing the working copy up to date with its new revision.
#pragma once

#include <string>

#include "commands/commit_actions.h"

namespace zeb {

/// Whether a check-in to this number, or to none, goes on the trunk.
bool is_for_trunk(const MaybeString& revision);

/// Records the working file in `file.rcs`, and stores that with all the edits that it holds.
/// A failure changes nothing on disk, and drops `file.rcs` if that has taken the revision.
/// The working file is only ever replaced in one step, to expand its keywords, and not if the user
/// has changed it meanwhile.
bool Checkin(file_context& file, commit_item& item, CommitContext& context);

/// Stores `rcs` at its path, and then removes the file at `former_path` if that is another.
/// This is how a file enters and leaves the Attic: readers prefer the copy outside, so at every
/// moment they find either the old file or the new one, each where it belongs.
/// False, with `errno` set and nothing changed, if the former file cannot be removed.
bool store_rcs_file(rcsnode& rcs, const std::string& former_path);

}  // namespace zeb
