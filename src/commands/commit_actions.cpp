/*
 * Adds, changes or removes a single file in the repository by preparing its parsed RCS node and
 * then having it stored. A modified file has its revision locked and goes to `Checkin`; an added
 * one first gets a node, a branch if its tag names one, and a number. A removal records a dead
 * revision, and on the trunk moves the RCS file to the attic, or else just deletes a tag. The
 * steps share the node in `file.rcs`, which the helpers change while leaving the write to the end.
 * The working directory's entry and waiting description are dropped after the repository's part
 * has succeeded.
 */
#include "commands/commit_actions.h"

#include "base/messages.h"
#include "base/output.h"
#include "base/revnum.h"
#include "base/settings.h"
#include "commands/checkin.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "rcs/checkin.h"
#include "rcs/checkout.h"
#include "rcs/edits.h"
#include "rcs/lookup.h"
#include "rcs/new_file.h"
#include "rcs/writer.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

/// In memory. A commit on the trunk makes the trunk the default branch again.
bool lock_RCS(rcsnode& rcs, const MaybeString& revision) {
  if (is_for_trunk(revision)) {
    RCS_setbranch(rcs, std::nullopt);
    // Failure to lock counts on the trunk alone; for any other revision the result is true.
    return RCS_lock(rcs, {.quiet = true});
  }
  RCS_lock(rcs, {.rev = revision, .quiet = true});  // A new branch has nothing to lock.
  return true;
}

// A failed unlock leaves the stored file as it is. Any other outcome, even if there was no lock,
// goes on to the write.
void unlockrcs(rcsnode& rcs) {
  if (RCS_unlock(rcs) == Unlocked::failed) return error("could not unlock %s", rcs.path.c_str());
  RCS_rewrite(rcs);
}

/// Where the RCS file is, if there is one.
MaybeString locate_rcs(const file_context& file) {
  // The ordinary place comes first, so it wins if there is a file in both.
  for (const auto path_of : {rcs_path, attic_path}) {
    if (std::string path = path_of(file.repository, file.file); isfile(path)) return path;
  }
  return std::nullopt;
}

/// Returns the file's path there.
std::string make_attic(const file_context& file) {
  const std::string attic = join_path(file.repository, attic_dir);
  // The attic usually exists from an earlier removal, so EEXIST is as good as success.
  if (!make_shared_directory(attic) && errno != EEXIST) {
    fatal(errno, "cannot make directory `%s'", attic.c_str());
  }
  // Anyone may have put a link there, and the file would go wherever it leads.
  if (islink(attic)) fatal(ELOOP, "cannot make directory `%s'", attic.c_str());
  return attic_path(file.repository, file.file);
}

// The owner's read and execute bits are spread to everybody, and write bits are dropped. A working
// file of mode 0755 gives 0555, and with a mask of 007 that becomes 0550; 0644 gives 0444 before
// the mask. If the file cannot be examined, the node's permissions stay as they were.
void fix_rcs_modes(rcsnode& rcs, const std::string& workfile) {
  const auto status = file_status(workfile);
  if (!status) return error(errno, "warning: cannot stat %s", workfile.c_str());
  const mode_t for_all =
      (status->st_mode & S_IRUSR ? 0444 : 0) | (status->st_mode & S_IXUSR ? 0111 : 0);
  rcs.permissions = for_all & ~settings().zebumask;
}

/// In memory, and without revisions.
RcsFile start_rcs_file(const file_context& file, const std::string& path, const commit_item& item,
                       const Wrappers& wrappers) {
  const std::string waiting = description_file(file.file);
  std::string description = isfile(waiting) ? get_file(waiting, waiting, Mode::text) : "";
  if (!description.empty()) description += '\n';
  print("RCS file: %s\ndone\n", path.c_str());
  // An entry with the options `-kb` gives the keyword mode `b`. Without a `-k` there, the wrappers
  // choose by the file's name.
  return new_rcs_node({.path = path,
                       .workfile = file.file,
                       .keyword_mode = item.options.starts_with("-k")
                                           ? item.options.substr(2)
                                           : wrappers.wrap_rcsoption(file.file),
                       .description = description});
}

/// Gives a file that begins its life on a branch a dead trunk for that to start from.
bool add_dead_trunk(const file_context& file, const std::string& tag) {
  const std::string message =
      format("file %s was initially added on branch %s.", file.file.c_str(), tag.c_str());
  if (RCS_add_revision(*file.rcs,
                       {.contents = "", .message = message, .dead = true, .quiet = true})) {
    return true;
  }
  error("could not create initial dead revision %s", file.rcs->path.c_str());
  return false;
}

// Ties the tag to a new branch number at the head, with no revision on the branch yet. There must
// be a head for it to start from, which is why `add_dead_trunk` comes first for a new file.
bool stub_branch(rcsnode& rcs, const std::string& tag) {
  const MaybeString current = RCS_head(rcs);
  if (current && RCS_settag(rcs, tag, RCS_magicrev(rcs, *current))) return true;
  error("could not stub branch %s for %s", tag.c_str(), rcs.path.c_str());
  return false;
}

/// Makes `file.rcs` ready, in memory, for an added file's revision, and settles that one's number.
bool checkaddfile(file_context& file, commit_item& item, const std::string& major,
                  const Wrappers& wrappers) {
  // A numeric tag does not count as a branch name here: unless the item already has a revision,
  // such a file is numbered as on the trunk.
  const MaybeString branch = is_numeric(item.change.tag) ? std::nullopt : item.change.tag;
  if (!locate_rcs(file)) {
    // A file that starts on a branch is dead on the trunk, so its RCS file belongs in the attic
    // from the start.
    const std::string path = branch ? make_attic(file) : rcs_path(file.repository, file.file);
    file.rcs = start_rcs_file(file, path, item, wrappers);
    if (branch && !add_dead_trunk(file, *branch)) return false;
  } else if (!file.rcs) {
    // The RCS file exists but has no parsed node. Starting a new one would put an empty history in
    // place of the old.
    error("could not find parsed rcsfile %s", file.file.c_str());
    return false;
  }
  rcsnode& rcs = *file.rcs;
  if (branch) {
    if (!RCS_nodeisbranch(rcs, *branch) && !stub_branch(rcs, *branch)) return false;
    item.revision = RCS_whatbranch(rcs, *branch);
  } else if (!item.revision) {
    // A file that comes back may have been further than any that are left.
    const std::string_view head_major = first_field(c_str(rcs.head));
    // With a head of 4.2 and a `major` of 3 the file goes on in 4; with a head of 1.5 it goes to
    // 3.
    item.revision = compare_revnums(head_major, major) > 0 ? std::string(head_major) : major;
  }
  // A file just started for the trunk has no head, and so nothing to lock. The revision is tested
  // as well because the look-up of a branch may have found none.
  if (item.revision && (!rcs.head || lock_RCS(rcs, item.revision))) return true;
  error("cannot lock `%s'.", rcs.path.c_str());
  return false;
}

// No revision is added: the tag goes from the node, and the write follows if that worked. Under
// `quiet` the message is left out, but the false result still makes the caller count an error.
bool remove_tag(const file_context& file, const std::string& tag) {
  if (!RCS_deltag(*file.rcs, tag)) {
    if (!settings().quiet) {
      error("failed to remove tag `%s' from `%s'", tag.c_str(), file.fullname.c_str());
    }
    return false;
  }
  RCS_rewrite(*file.rcs);
  return true;
}

/// In memory: on `branch` or else the trunk, and with the text of `last` or else the head.
bool add_dead_revision(const file_context& file, const MaybeString& branch, const MaybeString& last,
                       const std::string& message) {
  rcsnode& rcs = *file.rcs;
  // The dead revision carries on the text of the one before it, so that text is needed first. If
  // it cannot be had, the node has not been touched yet.
  MaybeString text = RCS_checkout(rcs, {.rev = last});
  if (!text) {
    error("failed to check out `%s'", file.fullname.c_str());
    return false;
  }
  lock_RCS(rcs, branch);
  const bool added = RCS_add_revision(rcs, {.contents = std::move(text),
                                            .message = message,
                                            .rev = branch,
                                            .dead = true,
                                            .quiet = true})
                         .has_value();
  if (!added && !settings().quiet) {
    error("failed to commit dead revision for `%s'", file.fullname.c_str());
  }
  return added;
}

bool commit_death(const file_context& file, const MaybeString& tag, const std::string& message) {
  print("Removing %s;\n", file.fullname.c_str());
  rcsnode& rcs = *file.rcs;
  const MaybeString branch = tag ? RCS_whatbranch(rcs, *tag) : std::nullopt;
  if (tag && !branch) {
    error("cannot find branch \"%s\".", tag->c_str());
    return false;
  }
  // Must be found before the dead revision is added, which would otherwise be named as its own
  // predecessor. A branch without revisions of its own is reported by its number.
  const MaybeString previous =
      branch ? RCS_getbranch(rcs, *branch).value_or(*branch) : RCS_head(rcs);
  if (!add_dead_revision(file, branch, tag ? RCS_gettag(rcs, *tag) : std::nullopt, message)) {
    return false;
  }
  const std::string former_path = rcs.path;
  // Death on a branch leaves the file where it is, since the trunk may still be alive.
  if (!branch) rcs.path = make_attic(file);
  // What an interrupted move has left there is out of date.
  if (rcs.path != former_path) unlink_file(rcs.path);
  if (!store_rcs_file(rcs, former_path)) {
    error(errno, "cannot remove %s", former_path.c_str());
    return false;
  }
  print("%s  <--  %s\nnew revision: delete; previous revision: %s\ndone\n", former_path.c_str(),
        file.file.c_str(), c_str(previous));
  return true;
}

}  // namespace

// `lock_RCS` may clear the default branch, so it is saved first. After a failure it is put back,
// the lock is taken off and the node is written out. The node is tested again because `Checkin` is
// given `file` to change.
bool modify_file(file_context& file, commit_item& item, CommitContext& context) {
  const MaybeString sbranch = file.rcs->branch;
  if (lock_RCS(*file.rcs, item.revision) && Checkin(file, item, context)) return true;
  if (file.rcs) {
    RCS_setbranch(*file.rcs, sbranch);
    unlockrcs(*file.rcs);
  }
  return false;
}

// `checkaddfile` must come first, as it provides the node for the modes. These are set before
// `Checkin`, so that they are in place when the file is stored. The waiting description stays
// until that has worked, and a second try after a failure still finds it.
bool add_file(file_context& file, commit_item& item, const std::string& major,
              CommitContext& context) {
  if (!checkaddfile(file, item, major, context.wrappers)) return false;
  file.attributes->fileattr_newfile(file.file);
  fix_rcs_modes(*file.rcs, file.file);
  if (!Checkin(file, item, context)) return false;
  unlink_file(description_file(file.file));
  return true;
}

// Needs a parsed node. Without a tag the trunk dies, with a branch tag that branch, and with a tag
// on a plain revision just the tag goes. The entry is scratched last, so a failed removal remains
// scheduled.
bool remove_file(file_context& file, const MaybeString& tag, const std::string& message) {
  const bool only_tag = tag && !RCS_nodeisbranch(*file.rcs, *tag);
  if (!(only_tag ? remove_tag(file, *tag) : commit_death(file, tag, message))) return false;
  file.entries->Scratch_Entry(file.file);
  return true;
}

// Entries at 1.4, 3.2 and 10.1 give 10, and no entries give 1. The fields stay strings throughout,
// so a long number cannot overflow.
std::string findmaxrev(const Entries& entries) {
  std::string highest = "1";
  for (const auto& [name, entry] : entries.all()) {
    const std::string_view major = first_field(entry.version);
    if (compare_revnums(major, highest) > 0) highest = major;
  }
  return highest;
}

}  // namespace zeb
