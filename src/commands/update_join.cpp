// Joins: carrying the changes between two revisions over to a working file.

#include "base/getdate.h"
#include "base/messages.h"
#include "base/revnum.h"
#include "base/settings.h"
#include "commands/update_backup.h"
#include "commands/update_file.h"
#include "rcs/checkout.h"

namespace zeb {
namespace {

// Splits at the first colon only, so "fix:12:30" gives the tag "fix" and the date text "12:30".
// The tag is set in either case, which report_join() relies on.
RevisionQuery parse_join_point(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return {.tag = text};
  return {.tag = text.substr(0, colon), .date = Make_Date(text.substr(colon + 1))};
}

bool is_live(rcsnode& rcs, const MaybeString& revision) {
  return revision && !RCS_isdead(rcs, *revision);
}

// An added file counts as modified whatever its stamp, while one that is missing from the disk
// does not.
bool is_modified(const vers_ts& version) {
  return version.is_added() || (version.file_stamp && !version.stamp_matches());
}

}  // namespace

std::optional<Join> parse_join(const Arguments& joins) {
  if (joins.empty()) return std::nullopt;
  if (joins.size() == 1) return Join{.from = std::nullopt, .to = parse_join_point(joins.front())};
  return Join{.from = parse_join_point(joins.front()), .to = parse_join_point(joins.back())};
}

// Decides by which of the two revisions is live; a missing one counts as dead. Live to dead is a
// removal, dead to live an addition, live to live a change, and dead to dead nothing. The order of
// the tests matters, since the later ones use both revisions unchecked.
int FileUpdate::join_file(const Join& join) {
  if (!version_.rcs) return 0;
  // Must come first: update_file() has run by now, and version_ still describes the file before
  // it.
  bring_forward();
  rcsnode& rcs = *version_.rcs;
  const MaybeString to = RCS_getversion(rcs, join.to);
  MaybeString from;
  if (join.from) {
    from = RCS_getversion(rcs, *join.from);
  } else if (version_.revision && to) {
    from = gca(*version_.revision, *to);
  }

  if (!is_live(rcs, to)) {
    if (is_live(rcs, from)) join_removal(join, *from);
    return 0;
  }
  // The working file is already based on the target, so it has all of the changes.
  if (to == version_.entry_version) return 0;
  if (!is_live(rcs, from)) return join_addition(join);
  if (from == to) return 0;
  if (!version_.entry_version || version_.is_removed()) {
    report_join("is present", join);
    return 0;
  }
  // Under -n a new file has an entry by now, but it was not written.
  return version_.file_stamp ? join_changes(*from, *to) : 0;
}

/// The update may have replaced the file and its entry, or dropped both.
void FileUpdate::bring_forward() {
  const bool had_entry = version_.entry_version.has_value();
  version_ = Version_TS(file_, options_.selection);
  // Under -n the old file is still on disk; without this, join_addition() would take it for a file
  // in the way.
  if (had_entry && !version_.entry_version) version_.file_stamp.reset();  // Also under -n.
}

void FileUpdate::join_removal(const Join& join, const std::string& from) {
  if (version_.is_removed() || !is_live(*version_.rcs, version_.entry_version)) return;
  if (is_modified(version_)) return report_join("is locally modified, but has been removed", join);
  // With one -j, `from` is the ancestor. If it is 1.2 and the entry says 1.4, the file has changed
  // here since, so it is kept and reported. Two -j options name the range outright and skip this
  // test.
  if (!join.from && from != version_.entry_version) {
    return report_join("has been modified, but has been removed", join);
  }
  // A minus before the version, as in "-1.4", marks the file as scheduled for removal.
  Entnode entry =
      version_.make_entry(file_.file, "-" + *version_.entry_version, *version_.entry_stamp);
  entry.conflict = version_.conflict;
  file_.entries->Register(std::move(entry));
  remove_working_file("cannot remove file");
  if (!settings().really_quiet) error("scheduling %s for removal", name_);
}

int FileUpdate::join_addition(const Join& join) {
  if (version_.entry_version) {
    report_join("exists, but has been added", join);
    return 0;
  }
  // A file without an entry belongs to the user and must not be overwritten. With -p nothing is
  // written, so it does no harm there.
  if (version_.file_stamp && !options_.pipeout) {
    if (!settings().really_quiet) error("move away %s; it is in the way", name_);
    write_letter(file_.fullname, 'C');
    return 1;
  }
  // Looks the file up by the join's target instead of the update's own selection, but keeps its
  // keyword mode.
  const Selection target{.options = version_.options, .tag = join.to.tag, .date = join.to.date};
  const vers_ts wanted = Version_TS(file_, target);
  return wanted.revision ? checkout_file(wanted, Adding::yes) : 0;
}

void FileUpdate::report_join(const char* state, const Join& join) const {
  const std::string as_of = join.to.date ? " as of " + *join.to.date : "";
  error("file %s %s in revision %s%s", name_, state, join.to.tag->c_str(), as_of.c_str());
}

int FileUpdate::join_changes(const std::string& from, const std::string& to) {
  if (!is_mergeable()) return join_nonmergeable(from, to);
  prepare_merge();
  record_join(merge_revisions(from, to));
  return 0;
}

int FileUpdate::join_nonmergeable(const std::string& from, const std::string& to) {
  const std::string backup = back_up_for_replacement(file_.file, *version_.entry_version);
  // The target simply replaces the file. It comes out writable, since the result is a local change
  // still to be committed.
  const CheckoutRequest request{.rev = to, .options = version_.options};
  if (!RCS_checkout_to_file(*version_.rcs, request, file_.file, Access::writable)) {
    error("could not merge revision %s of %s", to.c_str(), name_);
    error("restoring %s from backup file %s", name_, backup.c_str());
    // Moves the backup back into place, so a failed checkout leaves the user's contents as they
    // were.
    rename_file(backup, file_.file);
    return 1;
  }
  record_join(false);
  // version_ still describes the file before the checkout. If that was an unmodified copy of
  // `from`, nothing of the user's was replaced, and a plain 'U' is enough.
  if (from == version_.entry_version && version_.stamp_matches()) {
    write_letter(file_.fullname, 'U');
  } else {
    report_nonmergeable(to, backup);
  }
  return 0;
}

/// A clean join leaves the entry as it is, unless that would hide the join.
void FileUpdate::record_join(bool conflicts) {
  // The entry keeps its version because a join, unlike a merge, does not move the revision that
  // the file is based on.
  if (conflicts) return record_merge(*version_.entry_version, true);
  // With equal stamps the file would pass for unmodified, and the joined changes would go
  // unnoticed.
  if (time_stamp(file_.file) == version_.entry_stamp) distrust_stamp();
}

}  // namespace zeb
