// Adding a revision to an RCS file.
#pragma once

#include <string>

#include "rcs/rcsnode.h"

namespace zeb {

struct CheckinRequest {
  MaybeString workfile = {};  ///< Otherwise the file's own name in the current directory.
  MaybeString contents = {};  ///< With these, no working file is read or removed.
  std::string message = {};
  /// A revision, branch or trunk number. Otherwise, or if empty, see `RCS_findlock_or_tip`.
  MaybeString rev = {};
  bool dead = false;
  bool quiet = false;
  bool use_modtime = false;  ///< Dated as the working file is, rather than now.
  bool keep_file = false;    ///< Otherwise `RCS_checkin` removes the working file.
};

/// Adds the revision, drops the caller's lock on the one that it follows, and rewrites the file
/// with all other edits that the node holds. Returns the new number. A refusal gives nothing,
/// after a message, and changes neither node nor file.
MaybeString RCS_checkin(rcsnode& rcs, CheckinRequest request);

/// The same in memory only, for a later `RCS_rewrite`. The working file stays, and the closing
/// "done" is not printed. The new revision can be looked up, checked out and built on at once.
MaybeString RCS_add_revision(rcsnode& rcs, CheckinRequest request);

/// The number for the first revision of a new branch: of `branch`, or of the next free one if that
/// is a revision. Nothing, after a message, if the branch point is missing. It is the check-in
/// that links the branch.
MaybeString RCS_addbranch(rcsnode& rcs, const std::string& branch);

/// The revision that the caller has locked, else `RCS_head`. Nothing comes with a message.
MaybeString RCS_findlock_or_tip(rcsnode& rcs);

}  // namespace zeb
