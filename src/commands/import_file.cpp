// Importing one file into a local repository, and the report on all of them.

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "commands/import.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "rcs/checkin.h"
#include "rcs/checkout.h"
#include "rcs/edits.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "rcs/writer.h"

namespace zeb {
namespace {

// Compares against the text as checked in: neither -ko nor -kb expands keywords, so a source is
// not called changed merely because expansion would rewrite its keyword strings.
bool differs_from(rcsnode& rcs, const std::string& revision, const std::string& file) {
  const char* unexpanded = working_file_mode(rcs) == Mode::binary ? "-kb" : "-ko";
  return RCS_cmp_file(rcs, {.rev = revision, .options = unexpanded}, file);
}

/// Why the import may not bind `tag` in the file: it would take the name of a branch, whose
/// revisions would lose it, and working copies on the branch would switch to the vendor's text.
/// Only the vendor tag may name a branch, and only the vendor branch.
MaybeString binding_objection(rcsnode& rcs, const std::string& tag, const VendorBranch& vendor) {
  // A tag that gives no branch here passes. With vendor branch 1.1.1, the vendor tag passes if it
  // already names 1.1.1 and is refused if it names 1.1.3; a release tag is refused in both cases.
  const MaybeString branch = RCS_whatbranch(rcs, tag);
  if (!branch || (tag == vendor.tag && *branch == vendor.number)) return std::nullopt;
  const std::string destination = tag == vendor.tag ? "branch " : "a version on branch ";
  return concat("ERROR: ", tag, " already exists on branch ", *translate_symtag(rcs, tag), " in ",
                rcs.path, " : NOT MOVING tag to ", destination, vendor.number);
}

/// In memory.
bool add_rev(rcsnode& rcs, const std::string& file, const ImportOptions& options, ImportLog& log) {
  const std::string& branch = options.vendor.number;
  // On the first import onto this branch there is no tip to lock, so the lock is skipped.
  if (RCS_getbranch(rcs, branch) && !RCS_lock(rcs, {.rev = branch, .quiet = true})) return false;
  // The message is dereferenced unchecked, so settle_message must have run before the walk begins.
  const MaybeString revision = RCS_add_revision(rcs, {.workfile = file,
                                                      .message = *options.message,
                                                      .rev = branch,
                                                      .quiet = true,
                                                      .use_modtime = options.use_file_modtime});
  if (!revision) log.complain(0, concat("ERROR: Check-in of ", rcs.path, " failed"));
  return revision.has_value();
}

/// In memory.
bool add_tags(rcsnode& rcs, const VendorBranch& vendor, ImportLog& log) {
  // The first pass has refused these, but another command may have made one since.
  if (const MaybeString objection = binding_objection(rcs, vendor.tag, vendor)) {
    log.complain(0, *objection);
    return false;
  }
  if (!RCS_settag(rcs, vendor.tag, vendor.number)) {
    log.complain(0, concat("ERROR: Failed to set tag ", vendor.tag, " in ", rcs.path));
    return false;
  }
  const MaybeString tip = RCS_getbranch(rcs, vendor.number);
  for (const std::string& tag : vendor.release_tags) {
    // A release tag that cannot be set costs a message only; the result depends on the vendor tag
    // alone.
    if (const MaybeString objection = binding_objection(rcs, tag, vendor)) {
      log.complain(0, *objection);
      continue;
    }
    if (RCS_settag(rcs, tag, tip)) continue;
    log.complain(0, concat("WARNING: Couldn't add tag ", tag, " to ", rcs.path));
  }
  return true;
}

// Revision and tags are both prepared in memory and reach the disk in one rewrite. Returns an
// error count.
int update_rcs_file(const std::string& file, const std::string& repository,
                    const ImportOptions& options, ImportLog& log) {
  if (!isreadable(file)) {
    log.complain(errno, "ERROR: cannot read file " + file);
    return 1;
  }
  const RcsFile rcs = RCS_parse(file, repository);
  if (!rcs) return 1;
  const MaybeString tip = RCS_getbranch(*rcs, options.vendor.number);
  // The order matters: the later tests dereference the tip. A dead tip counts as changed even if
  // its text equals the file, because the import has to bring the file back to life.
  const bool changed = !tip || RCS_isdead(*rcs, *tip) || differs_from(*rcs, *tip, file);
  bool tagged = true;
  if (!settings().noexec) {
    // Returning here skips the rewrite, so the RCS file on disk stays as it was.
    if (changed && !add_rev(*rcs, file, options, log)) return 1;
    tagged = add_tags(*rcs, options.vendor, log);
    // A revision already added is kept even when the vendor tag was refused; with neither, there
    // is nothing to write.
    if (changed || tagged) RCS_rewrite(*rcs);
  }
  // While the default branch is the vendor's, a plain checkout gets the new text and nothing needs
  // merging. Once the trunk has its own revision, say 1.2, or the file lies in the attic, a
  // changed file is reported as a conflict.
  const bool shows_on_trunk = rcs->branch == options.vendor.number && !rcs->in_attic;
  if (tagged || !changed) log.add_log(!changed || shows_on_trunk ? 'U' : 'C', repository, file);
  return tagged ? 0 : 1;
}

}  // namespace

int tag_refusals(const std::string& file, const std::string& repository,
                 const VendorBranch& vendor) {
  const RcsFile rcs = RCS_parse(file, repository);
  if (!rcs) return 0;
  // Uses the same test as add_tags, so both passes agree on what is refused.
  Arguments tags = {vendor.tag};
  tags.insert(tags.end(), vendor.release_tags.begin(), vendor.release_tags.end());
  int refused = 0;
  for (const std::string& tag : tags) {
    if (const MaybeString objection = binding_objection(*rcs, tag, vendor)) {
      error("%s", objection->c_str());
      ++refused;
    }
  }
  return refused;
}

int process_import_file(const std::string& file, const std::string& repository,
                        const ImportOptions& options, ImportLog& log) {
  // Its RCS file would lie beside the directory, and no checkout could make both.
  if (const std::string place = join_path(repository, file); isdir(place)) {
    log.complain(0, concat("ERROR: ", place, " is a directory, should be a file!"));
    return 1;
  }
  const std::string path = rcs_path(repository, file);
  // A file removed from the trunk has its RCS file in the attic; without the second test it would
  // get another one beside it.
  if (isfile(path) || isfile(attic_path(repository, file))) {
    return update_rcs_file(file, repository, options, log);
  }
  log.add_log('N', repository, file);
  const MaybeString& mode = options.keyword_mode;
  // The head is the revision the branch sprouts from: 1.1.1 gives 1.1. A -k mode wins over the
  // wrappers' one. Durability is left to the single sync that import does after the walk.
  const bool added =
      add_rcs_file({.path = path,
                    .workfile = file,
                    .message = *options.message,
                    .head = truncate_revnum(options.vendor.number),
                    .keyword_mode = mode ? mode : options.wrappers.wrap_rcsoption(file),
                    .vendor = options.vendor,
                    .use_file_modtime = options.use_file_modtime,
                    .log = &log,
                    .durable = false});
  return added ? 0 : 1;
}

// Keeps a reference, so the options must outlive the log. The heading goes only into the kept
// text, not to the user.
ImportLog::ImportLog(const ImportOptions& options)
    : options_(options), text_(concat("\nVendor Tag:\t", options.vendor.tag, "\nRelease Tags:\t")) {
  for (const std::string& tag : options.vendor.release_tags) text_ += tag + "\n\t\t";
  text_ += '\n';
}

// `repository` must begin with the import's full path, which is swapped for the name as typed:
// with module proj in /r/proj, file a.c in /r/proj/lib is shown as proj/lib/a.c.
void ImportLog::add_log(char letter, const std::string& repository, const std::string& file) {
  if (letter == 'C') ++conflicts_;
  const std::string shown = options_.module + repository.substr(options_.repository.size());
  tell(concat(letter, ' ', shown, shown.empty() ? "" : "/", file, '\n'));
}

void ImportLog::complain(int errnum, const std::string& message) {
  fperror(*this, errnum, "%s", message.c_str());
  error(errnum, "%s", message.c_str());
}

// Must follow the walk, since add_log counts the conflicts, and precede the use of text() for the
// log filters.
void ImportLog::summarize() {
  if (conflicts_ == 0) return tell("\nNo conflicts created by this import\n\n");
  const char* vendor_tag = options_.vendor.tag.c_str();
  tell(format("\n%d conflicts created by this import.\n", conflicts_));
  tell("Use the following command to help the merge:\n\n");
  tell(format("\t%s checkout -j%s:yesterday -j%s %s\n\n", settings().program_name.c_str(),
              vendor_tag, vendor_tag, options_.module.c_str()));
}

// Quietness silences the terminal only; the filters still get every line.
void ImportLog::tell(std::string_view text) {
  if (!settings().really_quiet) zeb_output(text);
  write(text);
}

}  // namespace zeb
