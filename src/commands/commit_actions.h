// What a commit does with one file of the current directory, under the repository's write lock.
//
// Each action is worked out in memory and stored by a single write, so that whatever goes wrong,
// the RCS file is wholly old or wholly new. A result of false comes with a message.
#pragma once

#include <string>

#include "commands/commit.h"
#include "repository/history.h"
#include "workdir/snapshot.h"
#include "workdir/wrappers.h"

namespace zeb {

/// What lasts from one file to the next.
struct CommitContext {
  Wrappers wrappers = {};
  std::string message = {};
  HistoryLog history = {};
  LateEdits late_edits = {};
};

// These two note the number of the new revision in the item's `change`.

bool modify_file(file_context& file, commit_item& item, CommitContext& context);
/// On the trunk, and unless the item has a number, the revision's first field will be `major`.
bool add_file(file_context& file, commit_item& item, const std::string& major,
              CommitContext& context);

/// Commits a dead revision, or just deletes the `tag` if that is no branch.
bool remove_file(file_context& file, const MaybeString& tag, const std::string& message);

/// The highest first field among the revisions of the entries, and 1 at least, of any size.
std::string findmaxrev(const Entries& entries);

}  // namespace zeb
