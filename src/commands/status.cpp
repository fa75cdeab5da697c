// zeb status: the state, the revisions and the sticky settings of working files.
#include "base/options.h"
#include "base/output.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/commands.h"
#include "rcs/lookup.h"
#include "rcs/rcsnode.h"
#include "repository/root.h"
#include "workdir/classify.h"

namespace zeb {
namespace {

constexpr std::string_view status_usage =
    "Usage: %s %s [-vlR] [files...]\n"
    "\t-v\tVerbose format; includes tag information for the file\n"
    "\t-l\tProcess this directory only (not recursive).\n"
    "\t-R\tProcess directories recursively.\n";

struct StatusOptions {
  bool long_format = false;
  bool local = false;
  Arguments names = {};
};

// -l and -R are settled inside `next` through `local`, so -v is the only letter that the loop has
// to handle. Repeating it changes nothing.
StatusOptions parse_status_options(const Arguments& args) {
  StatusOptions options;
  CommandOptions parser(args, "+vlR", status_usage);
  while (parser.next(options.local) == 'v') options.long_format = true;
  options.names = parser.operands();
  return options;
}

int request_status(const StatusOptions& options) {
  Client client = Client::start_server();
  client.send_flag(options.long_format, "-v");
  client.send_flag(options.local, "-l");
  client.send_file_names(options.names);
  client.send_files(options.names, {.local = options.local});
  return client.finish("status");
}

// Turns the state into the text of the report. A modified file whose entry still records a
// conflict gets its own wording, apart from `FileState::conflict`. The last return is reached only
// by a value outside the enumerators.
const char* state_name(FileState state, const vers_ts& version) {
  switch (state) {
    case FileState::unknown: return "Unknown";
    case FileState::conflict: return "Unresolved Conflict";
    case FileState::needs_merge: return "Needs Merge";
    case FileState::modified:
      return version.conflict ? "File had conflicts on merge" : "Locally Modified";
    case FileState::checkout: return "Needs Checkout";
    case FileState::added: return "Locally Added";
    case FileState::removed: return "Locally Removed";
    case FileState::remove_entry: return "Entry Invalid";
    case FileState::up_to_date: return "Up-to-date";
  }
  return "Classify Error";
}

// The working half comes from the entry and the repository half from the RCS file, and each may be
// missing independently of the other. A file scheduled for removal is shown with its minus sign,
// such as -1.4.
void print_revisions(const std::string& file, const vers_ts& version) {
  zeb_output("   Working revision:\t");
  if (!version.entry_version) {
    print("No entry for %s\n", file.c_str());
  } else if (version.is_added()) {
    zeb_output("New file!\n");
  } else {
    print("%s\t%s\n", c_str(version.entry_version), c_str(version.entry_stamp));
  }
  zeb_output("   Repository revision:\t");
  // `rcs` is used without a test of its own: a revision can have been found only in a parsed RCS
  // file.
  if (version.revision) {
    print("%s\t%s\n", c_str(version.revision), version.rcs->path.c_str());
  } else {
    zeb_output("No revision control file\n");
  }
}

/// What a symbolic tag stands for: its branch if it names one, or else `revision`.
std::string tag_meaning(rcsnode& rcs, const std::string& tag, const std::string& revision) {
  // A tag on plain revision 1.3 gives `(revision: 1.3)`. For a branch the `revision` argument is
  // ignored and the branch number is looked up instead.
  if (!RCS_nodeisbranch(rcs, tag)) return concat("(revision: ", revision, ")");
  return concat("(branch: ", c_str(RCS_whatbranch(rcs, tag)), ")");
}

// The caller must have checked that there is an entry. A tag REL that selects 1.3 becomes `REL
// (revision: 1.3)`.
MaybeString describe_sticky_tag(const vers_ts& version) {
  const MaybeString& tag = version.entry->tag;
  if (!tag) return std::nullopt;
  // This must come before the last line, which uses both the revision and the RCS file.
  if (!version.revision) return *tag + " - MISSING from RCS file!";
  // A numeric tag explains itself, so it is shown as it stands.
  if (starts_with_digit(*tag)) return tag;
  return concat(*tag, " ", tag_meaning(*version.rcs, *tag, *version.revision));
}

// A missing value is shown as `(none)`, except under `really_quiet`, where the line is dropped.
// Values that are set are printed in either case.
void print_sticky(const char* label, const MaybeString& value) {
  if (value || !settings().really_quiet) print("   Sticky %s%s\n", label, c_str(value, "(none)"));
}

void print_tags(rcsnode& rcs) {
  zeb_output("\n   Existing Tags:\n");
  // The loop below prints nothing for an empty list, so this line keeps the heading from standing
  // alone.
  if (RCS_symbols(rcs).empty()) zeb_output("\tNo Tags Exist\n");
  for (const auto& [tag, revision] : RCS_symbols(rcs)) {
    print("\t%-25s\t%s\n", tag.c_str(), tag_meaning(rcs, tag, revision).c_str());
  }
}

int status_fileproc(const file_context& file, const StatusOptions& options) {
  // The report names the head as the repository's revision: the whole structure of the file is
  // checked first, as by any command that reads a revision.
  if (file.rcs) RCS_reparsercsfile(*file.rcs);
  // Classified after the full parse above, so the state and the revisions come from a file whose
  // structure has been checked.
  const auto [state, version] = Classify_File(file, {});
  zeb_output("===================================================================\n");
  // The stamp tells whether the working file exists. The second form says "no file" but still
  // gives the state, since a missing file may need a checkout or be scheduled for removal.
  if (version.file_stamp) {
    print("File: %-17s\tStatus: %s\n\n", file.file.c_str(), state_name(state, version));
  } else {
    print("File: no file %s\t\tStatus: %s\n\n", file.file.c_str(), state_name(state, version));
  }
  print_revisions(file.file, version);
  // Sticky settings live in the entry, so a file without one gets neither these lines nor, even
  // with -v, the list of tags.
  if (const auto& entry = version.entry) {
    print_sticky("Tag:\t\t", describe_sticky_tag(version));
    print_sticky("Date:\t\t", entry->date);
    // Options are stored as a plain string, where empty means none; turning that into a null value
    // makes `print_sticky` write `(none)` rather than a blank.
    print_sticky("Options:\t", entry->options.empty() ? MaybeString() : entry->options);
    if (options.long_format && version.rcs) print_tags(*version.rcs);
  }
  zeb_output("\n");
  // The state has no influence on the result: a modified or conflicting file still counts as no
  // error.
  return 0;
}

}  // namespace

int zebstatus(const Arguments& args) {
  const StatusOptions options = parse_status_options(args);
  if (root().is_remote()) return request_status(options);
  Wrappers::wrap_setup();  // None applies here, but a faulty one is reported.
  // `parse_rcs` has the walk supply the RCS file that each report relies on, and the read lock
  // covers the directory meanwhile.
  return start_recursion(
      {.file_proc = [&](file_context& file) { return status_fileproc(file, options); },
       .dir_enter_proc = announce("Examining")},
      {.names = options.names, .local = options.local, .lock = WalkLock::read, .parse_rcs = true});
}

}  // namespace zeb
