// From a number, tag, branch or date to a revision of an RCS file.
//
// Where a lookup finds nothing and `force_tag_match` is off, its answer is `RCS_head`.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "rcs/numbers.h"
#include "rcs/rcsnode.h"

namespace zeb {

/// What the options -r, -D and -f ask for.
struct RevisionQuery {
  MaybeString tag = {};
  MaybeString date = {};  ///< With a tag, that must name a branch.
  bool force_tag_match = true;
};

/// The revision that a command works on. `simple_tag` learns whether the tag named that very
/// revision, rather than a branch or the head.
MaybeString RCS_getversion(rcsnode& rcs, const RevisionQuery& query, bool* simple_tag = nullptr);

/// For a tag, a number or `HEAD`. A branch gives its tip, a tagged but empty one its branch point.
MaybeString RCS_gettag(rcsnode& rcs, std::string_view tag, bool force_tag_match = true,
                       bool* simple_tag = nullptr);

/// The newest revision no later than `date`: on the default branch, the trunk or the vendor branch.
MaybeString RCS_getdate(rcsnode& rcs, std::string_view date, bool force_tag_match = true);

/// The same on one branch, its branch point included.
MaybeString RCS_getdatebranch(rcsnode& rcs, std::string_view date, std::string_view branch);

/// The tip of the default branch if there is one, else the head.
MaybeString RCS_head(rcsnode& rcs);

/// The tip of a branch or of a trunk number.
MaybeString RCS_getbranch(rcsnode& rcs, std::string_view branch, bool force_tag_match = true);

/// The tip of the branch that `rev` names or lies on. It may be a tag.
MaybeString RCS_branch_head(rcsnode& rcs, std::string_view rev);

/// The first revision of the branch that `target` names or lies on; `RCS_head` for the trunk.
/// Nothing comes with a message.
MaybeString RCS_getbranchpoint(rcsnode& rcs, const std::string& target);

/// An unused magic number, `rev.0.n`, for a tag that starts a branch at `rev`.
std::string RCS_magicrev(rcsnode& rcs, std::string_view rev);

/// Whether a number or a tag names a branch. Without a file, no tag does.
bool RCS_nodeisbranch(rcsnode& rcs, std::string_view rev);
bool RCS_isbranch(rcsnode* rcs, std::string_view rev);

/// The number of the branch that a branch tag names.
MaybeString RCS_whatbranch(rcsnode& rcs, std::string_view tag);

/// What a new tag must hold to mean the same as `tag`. One that does not exist is fatal; only
/// `HEAD` can give nothing.
MaybeString RCS_tag2rev(rcsnode& rcs, const std::string& tag);

/// The number that a tag holds.
MaybeString translate_symtag(rcsnode& rcs, std::string_view tag);

/// The numbers by tag, and the users by locked revision, in file order.
List<std::string>& RCS_symbols(rcsnode& rcs);
List<std::string>& RCS_getlocks(rcsnode& rcs);

inline const MaybeString& RCS_getexpand(const rcsnode& rcs) { return rcs.expand; }

/// The revision with exactly this number, or null.
rcsvers* find_revision(rcsnode& rcs, std::string_view rev);

/// The revision that a link of the file names. If it is missing, the file is damaged: fatal.
rcsvers& linked_revision(rcsnode& rcs, const std::string& rev);

/// The first revision of `branch`, if `point` is where that branch starts; otherwise null.
const std::string* first_on_branch(const rcsvers& point, std::string_view branch);

/// False for a revision that the file does not have.
bool RCS_isdead(rcsnode& rcs, std::string_view rev);

/// Whether `rev` is a revision of the file or the value of one of its tags.
bool RCS_exist_rev(rcsnode& rcs, std::string_view rev);
bool RCS_exist_tag(rcsnode& rcs, std::string_view tag);

/// Negative, zero or positive as the first RCS date is earlier, the same or later.
int RCS_datecmp(std::string_view a, std::string_view b);

/// The moment `fudge` seconds before a revision was made; `date_from_time_t` makes it a date.
std::optional<std::time_t> RCS_getrevtime(rcsnode& rcs, std::string_view rev, int fudge = 0);

}  // namespace zeb
