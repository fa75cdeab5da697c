// Changes to tags, locks, the access list and the set of revisions. They are made in memory;
// `RCS_rewrite` or `RCS_checkin` stores them. A result of true means success.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rcs/rcsnode.h"

namespace zeb {

/// `BASE` and `HEAD` stand for revisions of each file, and no file may hold them as tags.
bool is_reserved_tag(std::string_view tag);

/// Binds `tag` to `rev`, else to the default branch, else to the head. A reserved name, or what
/// the format cannot hold, is refused with a message.
bool RCS_settag(rcsnode& rcs, const std::string& tag, const MaybeString& rev);

/// Fails without a word if there is no such tag.
bool RCS_deltag(rcsnode& rcs, std::string_view tag);

/// Sets the default branch; nothing or the empty text clears it. A malformed number is refused
/// with a message.
bool RCS_setbranch(rcsnode& rcs, const MaybeString& rev);

struct LockRequest {
  MaybeString rev = {};  ///< A revision, or a branch (by number or tag) for its tip.
  bool quiet = false;
};

/// Locks a revision, by default `RCS_head`, for the caller. Another user's lock is fatal.
bool RCS_lock(rcsnode& rcs, const LockRequest& request = {});

enum class Unlocked {
  failed,
  done,        ///< Also if there was no lock.
  broke_lock,  ///< It was another user's, so the file's watchers should be told.
};

/// Removes the lock on a revision, by default the caller's only one.
Unlocked RCS_unlock(rcsnode& rcs, const LockRequest& request = {});

/// The revisions that the caller has locked, and the complaint that there are several.
std::vector<std::string> locked_by_caller(rcsnode& rcs);
void report_multiple_locks(const rcsnode& rcs);

/// A name that the format cannot hold is refused with a message.
bool RCS_addaccess(rcsnode& rcs, const std::string& user);
void RCS_delaccess(rcsnode& rcs, std::string_view user);
const std::vector<std::string>& RCS_getaccess(rcsnode& rcs);

/// The ends are revisions, tags or branches; an absent one is open.
struct RevisionRange {
  MaybeString tag1 = {};
  MaybeString tag2 = {};
  bool inclusive = true;  ///< Otherwise the ends stay, and no tagged revision may go.
};

/// Deletes the revisions of a range, and names each. A refusal changes nothing.
bool RCS_delete_revs(rcsnode& rcs, const RevisionRange& range);

}  // namespace zeb
