#include "rcs/edits.h"

#include <algorithm>

#include "base/messages.h"
#include "base/output.h"
#include "platform/users.h"
#include "rcs/lookup.h"

namespace zeb {
namespace {

enum class Complaint { printed, suppressed };

/// The tip if `rev` names a branch, and otherwise `rev` itself.
MaybeString revision_to_lock(rcsnode& rcs, const std::string& rev, Complaint complaint) {
  if (!RCS_nodeisbranch(rcs, rev)) return rev;
  MaybeString tip = RCS_getbranch(rcs, starts_with_digit(rev) ? rev : *RCS_whatbranch(rcs, rev));
  if (!tip && complaint == Complaint::printed) {
    error("%s: branch %s absent", rcs.path.c_str(), rev.c_str());
  }
  return tip;
}

Unlocked unlock_revision(rcsnode& rcs, const std::string& rev, bool quiet) {
  List<std::string>& locks = RCS_getlocks(rcs);
  const std::string* user = locks.findnode(rev);
  if (!user) return Unlocked::done;
  const Unlocked result = *user == getcaller() ? Unlocked::done : Unlocked::broke_lock;
  locks.delnode(rev);
  if (!quiet) print("%s unlocked\n", rev.c_str());
  return result;
}

Unlocked unlock_own(rcsnode& rcs, bool quiet) {
  if (!rcs.head || RCS_getlocks(rcs).empty()) {
    if (!quiet) zeb_outerr(rcs.head ? "No locks are set.\n" : "can't unlock an empty tree\n");
    return Unlocked::done;
  }
  const auto locked = locked_by_caller(rcs);
  if (locked.size() > 1) {
    if (!quiet) report_multiple_locks(rcs);
    return Unlocked::failed;
  }
  return locked.empty() ? Unlocked::done : unlock_revision(rcs, locked.front(), quiet);
}

}  // namespace

bool is_reserved_tag(std::string_view tag) { return tag == "BASE" || tag == "HEAD"; }

bool RCS_settag(rcsnode& rcs, const std::string& tag, const MaybeString& rev) {
  if (is_reserved_tag(tag)) {
    error("Attempt to add reserved tag name %s", tag.c_str());
    return false;
  }
  const std::string number = rev ? *rev : rcs.branch ? *rcs.branch : rcs.head.value_or("");
  if (!check_symbol(tag) || !check_revision(number)) return false;
  List<std::string>& symbols = RCS_symbols(rcs);
  if (std::string* value = symbols.findnode(tag)) {
    *value = number;
  } else {
    symbols.addnode_at_front(tag, number);
  }
  return true;
}

bool RCS_deltag(rcsnode& rcs, std::string_view tag) { return RCS_symbols(rcs).delnode(tag); }

bool RCS_setbranch(rcsnode& rcs, const MaybeString& rev) {
  if (!rev || rev->empty()) {
    rcs.branch.reset();
    return true;
  }
  if (!check_revision(*rev)) return false;
  rcs.branch = rev;
  return true;
}

bool RCS_lock(rcsnode& rcs, const LockRequest& request) {
  const Complaint complaint = request.quiet ? Complaint::suppressed : Complaint::printed;
  const MaybeString rev =
      request.rev ? revision_to_lock(rcs, *request.rev, complaint) : RCS_head(rcs);
  if (!rev) return false;
  if (!find_revision(rcs, *rev)) {
    if (!request.quiet) error("%s: revision %s absent", rcs.path.c_str(), rev->c_str());
    return false;
  }
  if (const std::string* user = RCS_getlocks(rcs).findnode(*rev)) {
    if (*user == getcaller()) return true;
    fatal("Revision %s is already locked by %s", rev->c_str(), user->c_str());
  }
  if (!check_author(getcaller())) return false;
  RCS_getlocks(rcs).addnode_at_front(*rev, getcaller());
  if (!request.quiet) print("%s locked\n", rev->c_str());
  return true;
}

Unlocked RCS_unlock(rcsnode& rcs, const LockRequest& request) {
  if (!request.rev) return unlock_own(rcs, request.quiet);
  const MaybeString rev = revision_to_lock(rcs, *request.rev, Complaint::printed);
  return rev ? unlock_revision(rcs, *rev, request.quiet) : Unlocked::failed;
}

std::vector<std::string> locked_by_caller(rcsnode& rcs) {
  std::vector<std::string> revisions;
  for (const auto& [rev, user] : RCS_getlocks(rcs)) {
    if (user == getcaller()) revisions.push_back(rev);
  }
  return revisions;
}

void report_multiple_locks(const rcsnode& rcs) {
  error("%s: multiple revisions locked by %s; please specify one", rcs.path.c_str(),
        getcaller().c_str());
}

bool RCS_addaccess(rcsnode& rcs, const std::string& user) {
  if (!check_access_name(user)) return false;
  if (std::ranges::count(RCS_getaccess(rcs), user) == 0) rcs.access.push_back(user);
  return true;
}

void RCS_delaccess(rcsnode& rcs, std::string_view user) {
  const auto found = std::ranges::find(RCS_getaccess(rcs), user);
  if (found != rcs.access.end()) rcs.access.erase(found);
}

const std::vector<std::string>& RCS_getaccess(rcsnode& rcs) {
  RCS_reparsercsfile(rcs);
  return rcs.access;
}

}  // namespace zeb
