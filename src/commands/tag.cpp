// tag: names the revisions that a working copy is based on.
#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/commands.h"
#include "commands/tagging.h"
#include "rcs/edits.h"
#include "rcs/lookup.h"
#include "rcs/writer.h"
#include "repository/root.h"
#include "workdir/classify.h"
#include "workdir/tag_check.h"
#include "workdir/version.h"

namespace zeb {
namespace {

constexpr std::string_view tag_usage =
    "Usage: %s %s [-lRF] [-b] [-d] [-c] [-r tag|-D date] tag [files...]\n"
    "\t-l\tLocal directory only, not recursive.\n"
    "\t-R\tProcess directories recursively.\n"
    "\t-d\tDelete the given tag.\n"
    "\t-r rev\tExisting revision/tag.\n"
    "\t-D\tExisting date.\n"
    "\t-f\tForce a head revision if specified tag not found.\n"
    "\t-b\tMake the tag a \"branch\" tag, allowing concurrent development.\n"
    "\t-F\tMove tag if it already exists.\n"
    "\t-c\tCheck that working files are unmodified.\n";

// The tag goes out at the end of `send_tag_options`, so the file names must follow it, as they do
// on the command line.
int request_tag(const TagOptions& options) {
  Client client = Client::start_server();
  send_tag_options(client, options);
  client.send_file_names(options.names);
  client.send_files(options.names, {.local = options.local, .names_only = true});
  return client.finish("tag");
}

/// False, after an error that names the file, if its entry holds a version that no tag can name:
/// one that is no revision, or one that the file no longer has (`admin -o` may have removed it).
bool check_taggable_entry(const file_context& file) {
  // With `force_tag_match` off, as in `revision_to_tag`, so that this check and the later tagging
  // look at the entry in the same way.
  const vers_ts version = Version_TS(file, {.force_tag_match = false});
  return check_entry_comparable(file, version);
}

// Runs for each file in the first pass of `tag_files`. One refusal is enough to end the command
// before the second pass, so no file is tagged while another is refused.
bool is_refused(const file_context& file, const TagOptions& options) {
  if (options.check_uptodate) {
    const FileState state = Classify_File(file, {}).state;
    // A file that merely needs a checkout passes -c as well, because it holds no local change that
    // the tag would miss.
    if (state != FileState::up_to_date && state != FileState::checkout) {
      error("%s is locally modified", file.fullname.c_str());
      return true;
    }
  }
  // The message is dropped under `really_quiet`, but the refusal on the next line stands
  // regardless.
  if (!file.rcs && !settings().really_quiet) error("nothing known about %s", file.file.c_str());
  if (!file.rcs) return true;
  // An entry whose version names no revision of the file stops the tag before any file has it.
  const bool tags_entries =
      !options.delete_flag && (!options.names_source() || options.source.tag == "BASE");
  return tags_entries && !check_taggable_entry(file);
}

// The line is printed after the file has been written, so a `T` or `D` in the output stands for a
// finished change.
void rewrite_and_report(const file_context& file, char letter) {
  RCS_rewrite(*file.rcs);
  if (!settings().really_quiet) print("%c %s\n", letter, file.fullname.c_str());
}

int delete_tag(const file_context& file, const std::string& tag) {
  // A file without the tag, or without an RCS file, needs no work and counts as a success; nothing
  // is printed for it.
  if (!file.rcs || !RCS_gettag(*file.rcs, tag)) return 0;
  if (RCS_deltag(*file.rcs, tag)) {
    rewrite_and_report(file, 'D');
    return 0;
  }
  if (!settings().quiet) {
    error("failed to remove tag %s from %s", tag.c_str(), file.rcs->path.c_str());
  }
  return 1;
}

/// Says why not, unless quiet.
bool can_be_tagged(const file_context& file, const std::string& revision) {
  const bool quiet = settings().quiet;
  const char* name = file.file.c_str();
  // The entry's version encodes the pending states: "0" for an added file and a leading minus, as
  // in -1.4, for a removed one. Neither can be given a tag.
  if (revision == "0") {
    if (!quiet) error("couldn't tag added but un-commited file `%s'", name);
  } else if (revision.starts_with('-')) {
    if (!quiet) error("skipping removed but un-commited file `%s'", name);
  } else if (!file.rcs) {
    if (!quiet) error("cannot find revision control file for `%s'", name);
  } else {
    // True also promises that `file.rcs` is set, which `tag_fileproc` relies on when it uses the
    // pointer.
    return true;
  }
  return false;
}

// With no source named, the answer is the entry's version as it stands, including "0" or -1.4,
// which `can_be_tagged` filters out later.
MaybeString revision_to_tag(const file_context& file, const TagOptions& options) {
  if (!options.names_source()) return Version_TS(file, {.force_tag_match = false}).entry_version;
  return selected_revision(file, options);
}

int tag_fileproc(const file_context& file, const TagOptions& options) {
  const MaybeString revision = revision_to_tag(file, options);
  // This applies to deletions too: `tag -d -r REL1 OLD` leaves OLD on files where REL1 selects
  // nothing. With no source named, a deletion goes ahead even if the entry holds no version.
  if (!revision && options.names_source()) return 0;
  if (options.delete_flag) return delete_tag(file, options.symtag);
  if (!revision || !can_be_tagged(file, *revision)) return 0;

  const MaybeString binding = choose_binding(file, *revision, options);
  // The tag is already right, or `choose_binding` has printed why it stays. The file is left
  // unwritten and no `T` line appears.
  if (!binding) return 0;
  if (!RCS_settag(*file.rcs, options.symtag, binding)) {
    fatal("failed to set tag %s to revision %s in %s", options.symtag.c_str(), binding->c_str(),
          file.rcs->path.c_str());
  }
  rewrite_and_report(file, 'T');
  return 0;
}

}  // namespace

int zebtag(const Arguments& args) {
  // The last argument lets the file names be left out; the tag itself is still required.
  const TagOptions options = parse_tag_options(args, "+FQqlRcdr:D:bf", tag_usage, 0);
  if (root().is_remote()) return request_tag(options);

  // The -r tag is checked before `tag_files` starts either pass, so a bad one ends the command
  // before filters run. A remote request has already returned, and the check is not made on that
  // side.
  if (options.source.tag) {
    tag_check_valid(*options.source.tag, {.names = options.names, .local = options.local});
  }
  // No lock is named here because `tag_files` sets its own for each pass.
  return tag_files(
      options, {.names = options.names, .local = options.local, .parse_rcs = true},
      {.tag_file = [&](const file_context& file) { return tag_fileproc(file, options); },
       .refuses = [&](const file_context& file) { return is_refused(file, options); }});
}

}  // namespace zeb
