/*
 * Turns a check-in request into a new revision: choose a number and the revision it follows, build
 * the node, then link the two and reduce one of their texts to an edit script. The placement
 * helpers report a refusal by returning nothing, and linking starts only after `place` has
 * succeeded. `RCS_add_revision` works in memory, and `RCS_checkin` wraps it with the rewrite and
 * the removal of the working file. Trunk links run from new to old and branch links from old to
 * new, which decides which neighbour gets the script and which gets the link.
 */
#include "rcs/checkin.h"

#include <algorithm>

#include "base/dates.h"
#include "base/messages.h"
#include "base/output.h"
#include "base/revnum.h"
#include "diff/diff.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/users.h"
#include "rcs/checkout.h"
#include "rcs/edits.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "rcs/writer.h"

namespace zeb {
namespace {

/// Where a new revision goes.
struct Placement {
  std::string number;
  rcsvers* commit_point = nullptr;  ///< The revision that it follows; null for a file's first.
};

std::nullopt_t no_branch_point(const rcsnode& rcs, const std::string& number) {
  error("%s: can't find branch point %s", rcs.path.c_str(), number.c_str());
  return std::nullopt;
}

/// The highest branch that starts at `point`.
MaybeString max_rev(const rcsvers& point) {
  if (point.branches.empty()) return std::nullopt;
  return truncate_revnum(std::ranges::max(point.branches, [](const auto& a, const auto& b) {
    return compare_truncated_revnums(a, b) < 0;
  }));
}

std::optional<Placement> place_first(const rcsnode& rcs, const std::string& rev) {
  if (rev.empty()) return Placement{"1.1"};
  // A bare trunk number starts at its first revision, so 3 becomes 3.1. Anything deeper than the
  // trunk is refused, as an empty file has no revision to branch from.
  if (numdots(rev) == 0) return Placement{rev + ".1"};
  if (is_trunk_revision(rev)) return Placement{rev};
  return no_branch_point(rcs, truncate_revnum(rev));
}

std::optional<Placement> place_behind(rcsnode& rcs, const std::string& tip) {
  rcsvers& point = linked_revision(rcs, tip);
  const MaybeString number = increment_revnum(tip);
  if (!number) fatal("%s: confused revision number %s", rcs.path.c_str(), tip.c_str());
  return Placement{*number, &point};
}

std::optional<Placement> place_on_new_branch(rcsnode& rcs, const std::string& branch) {
  const MaybeString number = RCS_addbranch(rcs, branch);
  if (!number) return std::nullopt;
  return Placement{*number, &linked_revision(rcs, truncate_revnum(truncate_revnum(*number)))};
}

std::optional<Placement> place_by_default(rcsnode& rcs) {
  const MaybeString point = RCS_findlock_or_tip(rcs);
  if (!point) return std::nullopt;
  // The trunk's links lead backwards: there, the revision without a `next` is the oldest.
  const bool is_tip =
      is_trunk_revision(*point) ? point == rcs.head : !linked_revision(rcs, *point).next;
  return is_tip ? place_behind(rcs, *point) : place_on_new_branch(rcs, *point);
}

std::optional<Placement> place_as_asked(rcsnode& rcs, std::string rev) {
  // With head 1.4, a request for 3 becomes 3.1 and is then handled as an exact revision, while 1
  // stays a branch number and continues behind 1.4.
  if (numdots(rev) == 0 && !lies_within(*rcs.head, rev)) rev += ".1";
  const bool is_branch = is_branch_number(rev);
  const std::string branch = is_branch ? rev : truncate_revnum(rev);
  // For a trunk number the tip is the head, even if the first field differs, so 3.1 can follow
  // 1.4.
  const MaybeString tip = numdots(branch) == 0 ? rcs.head : RCS_getbranch(rcs, branch);
  if (is_branch) return tip ? place_behind(rcs, *tip) : place_on_new_branch(rcs, branch);
  if (!tip) return no_branch_point(rcs, branch);
  // An exact number may leave a gap but has to be above the tip: with tip 1.4, 1.7 is accepted,
  // and 1.4 itself is refused.
  if (compare_revnums(rev, *tip) <= 0) {
    error("%s: revision %s too low; must be higher than %s", rcs.path.c_str(), rev.c_str(),
          tip->c_str());
    return std::nullopt;
  }
  return Placement{rev, &linked_revision(rcs, *tip)};
}

/// Whether a revision has this number, or a stray link names it and would close a circle.
bool is_taken(const rcsnode& rcs, const std::string& number) {
  return std::ranges::any_of(rcs.versions, [&](const auto& node) {
    return node.key == number || node.data.next == number ||
           std::ranges::count(node.data.branches, number) > 0;
  });
}

std::optional<Placement> place(rcsnode& rcs, const std::string& rev) {
  if (!rev.empty() && !check_revision(rev)) return std::nullopt;
  const auto placement = !rcs.head     ? place_first(rcs, rev)
                         : rev.empty() ? place_by_default(rcs)
                                       : place_as_asked(rcs, rev);
  if (!placement) return std::nullopt;
  // The number was chosen from the links, so one that is in use already means that the file
  // contradicts itself. That is fatal, unlike the refusals that return nothing.
  if (is_taken(rcs, placement->number)) {
    fatal("invalid rcs file %s: revision %s is out of place", rcs.path.c_str(),
          placement->number.c_str());
  }
  const rcsvers* point = placement->commit_point;
  // A revision without a lock, or with the caller's own, may be followed. Only another user's lock
  // refuses the check-in. A file's first revision follows nothing and skips this.
  const std::string* locker = point ? RCS_getlocks(rcs).findnode(point->version) : nullptr;
  if (locker && *locker != getcaller()) {
    error("%s: revision %s locked by %s", rcs.path.c_str(), point->version.c_str(),
          locker->c_str());
    return std::nullopt;
  }
  return placement;
}

std::time_t modification_time(const std::string& workfile) {
  const auto status = file_status(workfile);
  if (!status) fatal(errno, "cannot stat %s", workfile.c_str());
  return status->st_mtime;
}

/// Now, but not in the second of a predecessor that another command made: no date could tell the
/// two apart.
std::time_t time_after(const rcsvers* previous) {
  // A predecessor made by this process may share its second with the new one. If there is no
  // predecessor, or its date yields no time, the current time is used.
  const auto taken =
      previous && !previous->made_here ? time_t_from_date(previous->date) : std::nullopt;
  return taken ? time_other_than(*taken) : current_time();
}

void add_branch_link(rcsvers& point, const std::string& first) {
  const auto higher = std::ranges::find_if(point.branches, [&](const std::string& other) {
    return compare_truncated_revnums(other, first) > 0;
  });
  point.branches.insert(higher, first);
}

/// Links the revision to the one that it follows, and turns one of their two texts into a script.
void link(rcsnode& rcs, rcsvers& revision, rcsvers& point) {
  // This rebuilds the old text through the links as they stand, so it has to come before any text,
  // link or the head is changed.
  const Bytes previous = stored_text(rcs, point.version);
  if (is_trunk_revision(revision.version)) {
    // The trunk keeps its newest text whole. When 1.3 follows 1.2, 1.3 stays complete and 1.2
    // becomes the script that leads from 1.3 back to 1.2.
    point.new_text = rcs_edit_script(*revision.new_text, previous.view());
    revision.next = point.version;
    return;
  }
  revision.new_text = rcs_edit_script(previous.view(), *revision.new_text);
  if (numdots(revision.version) == numdots(point.version)) {
    point.next = revision.version;
  } else {
    add_branch_link(point, revision.version);
  }
}

void announce(const Placement& placement) {
  if (placement.commit_point) {
    print("new revision: %s; previous revision: %s\n", placement.number.c_str(),
          placement.commit_point->version.c_str());
  } else {
    print("initial revision: %s\n", placement.number.c_str());
  }
}

std::string workfile_of(const rcsnode& rcs, const CheckinRequest& request) {
  return request.workfile ? *request.workfile : working_name(rcs.path);
}

}  // namespace

MaybeString RCS_add_revision(rcsnode& rcs, CheckinRequest request) {
  RCS_reparsercsfile(rcs);
  const std::string workfile = workfile_of(rcs, request);
  if (!request.quiet) print("%s  <--  %s\n", rcs.path.c_str(), workfile.c_str());
  if (!check_author(getcaller())) return std::nullopt;
  const auto placement = place(rcs, request.rev.value_or(""));
  if (!placement) return std::nullopt;
  const auto& [number, point] = *placement;

  const std::time_t time = request.use_modtime ? modification_time(workfile) : time_after(point);
  if (!request.contents) request.contents = get_file(workfile, workfile, working_file_mode(rcs));
  // `new_text` starts as the whole text, and `link` replaces it with a script on a branch.
  // `unwritten` keeps `check_delta_texts` from looking for this revision in the stored file.
  rcsvers revision{.version = number,
                   .date = date_from_time_t(time),
                   .author = getcaller(),
                   .state = request.dead ? "dead" : "Exp",
                   .new_log = make_message_rcslegal(request.message),
                   .new_text = std::move(request.contents),
                   .made_here = true,
                   .unwritten = true};
  if (point) {
    link(rcs, revision, *point);
    // `place` has already refused another user's lock, so the one dropped here can only be the
    // caller's.
    RCS_getlocks(rcs).delnode(point->version);
  }
  // A branch revision leaves the head where it is. The head moves only after `link`, which still
  // needs the old one to rebuild the previous text.
  if (is_trunk_revision(number)) rcs.head = number;
  rcs.versions.addnode(number, std::move(revision));
  // The placement still points at the commit point's node here, so `versions` has to keep its
  // nodes in place when one is added.
  if (!request.quiet) announce(*placement);
  return number;
}

MaybeString RCS_checkin(rcsnode& rcs, CheckinRequest request) {
  // The request is moved away below and the add may set the head, so everything needed afterwards
  // is read first.
  const std::string workfile = workfile_of(rcs, request);
  const bool remove = !request.keep_file && !request.contents;
  const bool quiet = request.quiet;
  const bool first = !rcs.head;

  MaybeString number = RCS_add_revision(rcs, std::move(request));
  if (!number) return std::nullopt;
  // The rewrite comes before the removal, so the working file is still there if rewriting ends the
  // program.
  RCS_rewrite(rcs);
  if (remove && !unlink_file(workfile)) {
    // The RCS file has been rewritten by now in either case. For a file's first revision the
    // failure is only reported and the number is still returned.
    if (!first) fatal(errno, "cannot remove %s", workfile.c_str());
    error(errno, "cannot remove %s", workfile.c_str());
  }
  if (!quiet) zeb_output("done\n");
  return number;
}

MaybeString RCS_addbranch(rcsnode& rcs, const std::string& branch) {
  const bool is_branch = is_branch_number(branch);
  const std::string point_number = is_branch ? truncate_revnum(branch) : branch;
  const rcsvers* point = find_revision(rcs, point_number);
  if (!point) return no_branch_point(rcs, point_number);
  // Whether the branch exists already is not checked here. `place_as_asked` comes this way only
  // after finding no tip for it.
  if (is_branch) return branch + ".1";
  const MaybeString highest = max_rev(*point);
  // A point without branches gets branch 2, so 1.2 gives 1.2.2.1. If the highest branch cannot be
  // incremented the same fallback applies, and `place` then catches a number that is in use.
  return (highest ? increment_revnum(*highest) : std::nullopt).value_or(branch + ".2") + ".1";
}

MaybeString RCS_findlock_or_tip(rcsnode& rcs) {
  const auto locked = locked_by_caller(rcs);
  // Several locks leave open which revision is meant, so none is picked.
  if (locked.size() > 1) {
    report_multiple_locks(rcs);
    return std::nullopt;
  }
  if (locked.empty()) {
    MaybeString tip = RCS_head(rcs);
    if (!tip && rcs.branch) error("%s: branch %s absent", rcs.path.c_str(), rcs.branch->c_str());
    return tip;
  }
  // The lock list can name a number that has no revision. Callers go on to look the result up, so
  // it is checked here.
  if (find_revision(rcs, locked.front())) return locked.front();
  error("%s: can't unlock nonexistent revision %s", rcs.path.c_str(), locked.front().c_str());
  return std::nullopt;
}

}  // namespace zeb
