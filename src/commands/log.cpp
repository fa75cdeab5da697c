// log: what an RCS file says about itself and its revisions.
#include <algorithm>

#include "base/messages.h"
#include "base/options.h"
#include "base/output.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/commands.h"
#include "commands/log_selection.h"
#include "commands/shared.h"
#include "platform/users.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "repository/root.h"
#include "workdir/walker.h"
#include "workdir/wrappers.h"

namespace zeb {
namespace {

constexpr std::string_view log_usage =
    "Usage: %s %s [-lRhtNb] [-r[revisions]] [-d dates] [-s states]\n"
    "    [-w[logins]] [files...]\n"
    "\t-l\tLocal directory only, no recursion.\n"
    "\t-R\tOnly print name of RCS file.\n"
    "\t-h\tOnly print header.\n"
    "\t-t\tOnly print header and descriptive text.\n"
    "\t-N\tDo not list tags.\n"
    "\t-b\tOnly list revisions on the default branch.\n"
    "\t-r[revisions]\tSpecify revision(s)s to list.\n"
    "\t-d dates\tSpecify dates (D1<D2 for range, D for latest before).\n"
    "\t-s states\tOnly list revisions with specified states.\n"
    "\t-w[logins]\tOnly list revisions checked in by specified logins.\n";

// Holds the command line twice: parsed, for a local repository, and as words, for a server that
// does its own parsing.
struct log_options {
  bool local = false;
  bool name_only = false;
  bool header_only = false;
  bool header_and_description = false;
  bool no_tags = false;
  LogCriteria criteria = {};
  Arguments option_words = {};  ///< As typed, for a server.
  Arguments names = {};
};

log_options parse_log_options(const Arguments& args) {
  log_options options;
  LogCriteria& criteria = options.criteria;
  // The double colons make the values of -r and -w optional, so a value has to be attached to its
  // letter.
  CommandOptions parser(args, "+bd:hlNRr::s:tw::", log_usage);
  while (const int letter = parser.next()) {
    if (letter == 'l') options.local = true;
    if (letter == 'R') options.name_only = true;
    if (letter == 'h') options.header_only = true;
    if (letter == 't') options.header_and_description = true;
    if (letter == 'N') options.no_tags = true;
    if (letter == 'b') criteria.default_branch = true;
    if (letter == 'r') criteria.log_parse_revlist(parser.value());
    if (letter == 'd') criteria.log_parse_date(parser.value());
    if (letter == 's') log_parse_list(criteria.states, parser.value());
    if (letter == 'w') {
      // A bare -w selects the caller's own revisions.
      log_parse_list(criteria.authors, parser.optional_value().value_or(getcaller()));
    }
  }
  options.option_words = parser.option_words();
  options.names = parser.operands();
  return options;
}

// The words go out unparsed, but parse_log_options has already run, so a bad option is refused
// before a connection is made. Only file names are sent, because a log does not depend on the
// working text.
int request_log(const log_options& options) {
  Client client = Client::start_server();
  for (const std::string& word : options.option_words) client.send_arg(word);
  client.send_file_names(options.names);
  client.send_files(options.names, {.local = options.local, .names_only = true});
  return client.finish("log");
}

// Each piece starts with a newline and the last line is left open: log_fileproc ends it, either
// with a bare newline or with the count of selected revisions.
void log_header(const file_context& file, const log_options& options) {
  rcsnode& rcs = *file.rcs;
  // A missing head or branch leaves just the label, with no trailing blank.
  const auto after_blank = [](const MaybeString& text) { return text ? " " + *text : ""; };
  zeb_output(concat("\nRCS file: ", rcs.path, "\nWorking file: ", file.fullname,
                    "\nhead:", after_blank(rcs.head), "\nbranch:", after_blank(rcs.branch)));
  zeb_output(rcs.strict_locks ? "\nlocks: strict" : "\nlocks:");
  for (const auto& [revision, user] : RCS_getlocks(rcs)) {
    zeb_output(concat("\n\t", user, ": ", revision));
  }
  zeb_output("\naccess list:");
  for (const std::string& user : rcs.access) zeb_output("\n\t" + user);
  if (!options.no_tags) {
    zeb_output("\nsymbolic names:");
    for (const auto& [tag, revision] : RCS_symbols(rcs)) {
      zeb_output(concat("\n\t", tag, ": ", revision));
    }
  }
  // An RCS file that sets no keyword mode is shown with the default, kv. The total covers trunk
  // and branches, whatever was selected.
  print("\nkeyword substitution: %s\ntotal revisions: %zu", c_str(rcs.expand, "kv"),
        rcs.versions.size());
}

void log_description(const rcsnode& rcs) { zeb_output("description:\n" + rcs.desc); }

/// `changes` are those that led to the revision.
void log_version(rcsnode& rcs, const rcsvers& revision, const std::optional<LineCounts>& changes) {
  zeb_output("----------------------------\nrevision " + revision.version);
  // Locks are keyed by revision number, so this finds the holder of this very revision.
  if (const std::string* user = RCS_getlocks(rcs).findnode(revision.version)) {
    zeb_output(concat("\tlocked by: ", *user, ";"));
  }
  zeb_output(concat("\ndate: ", printable_date(revision.date), ";  author: ", revision.author,
                    ";  state: ", revision.state, ";"));
  // There are no counts for a revision without a predecessor to compare with, such as the first on
  // the trunk.
  if (changes) print("  lines: +%zu -%zu", changes->added, changes->deleted);
  if (!revision.branches.empty()) zeb_output("\nbranches:");
  for (const std::string& first : revision.branches) {
    zeb_output(concat("  ", is_branch_number(first) ? first : truncate_revnum(first), ";"));
  }
  zeb_output("\n");
  zeb_output(revision.log.empty() ? std::string_view("*** empty log message ***") : revision.log);
  // This also ends the line after the placeholder, since an empty message does not end with a
  // newline.
  if (!revision.log.ends_with('\n')) zeb_output("\n");
}

/// The first revisions of the branches that are still to be listed. The last comes next.
using PendingBranches = std::vector<std::string>;

// Walks from the head back to the oldest revision, printing as it goes. The head must be set,
// which log_fileproc checks. Returns the branches met on the way, for log_tree to list afterwards.
PendingBranches log_trunk(const file_context& file, const LogSelection& selection) {
  rcsnode& rcs = *file.rcs;
  PendingBranches branches;
  const rcsvers* revision = find_revision(rcs, *rcs.head);
  if (!revision) fatal("can not find head revision in `%s'", file.fullname.c_str());
  while (revision) {
    const MaybeString& next = revision->next;
    // Fetched before printing, because the line counts of a trunk revision are stored with the
    // older one.
    const rcsvers* older = next ? find_revision(rcs, *next) : nullptr;
    if (selection.log_version_requested(*revision)) {
      if (next && !older) fatal("missing version `%s' in `%s'", next->c_str(), rcs.path.c_str());
      // The trunk's scripts lead backwards in time.
      auto changes = older ? older->changes : std::nullopt;
      // If the script from 1.3 back to 1.2 adds 2 lines and deletes 5, then 1.3 itself added 5 and
      // deleted 2, shown as +5 -2. Only the local copy is swapped.
      if (changes) std::swap(changes->added, changes->deleted);
      log_version(rcs, *revision, changes);
    }
    if (next && !older) {
      fatal("can not find next revision `%s' in `%s'", next->c_str(), file.fullname.c_str());
    }
    // Done for unselected revisions too, since a branch may hold selected ones. As the last entry
    // is taken first, branches of the oldest trunk revision are listed first: with 1.3.2 on 1.3
    // and 1.1.2 on 1.1, 1.1.2 precedes 1.3.2.
    branches.insert(branches.end(), revision->branches.begin(), revision->branches.end());
    revision = older;
  }
  return branches;
}

/// Lists the last pending branch from its tip down, and puts its own branches in its place.
void log_abranch(rcsnode& rcs, const LogSelection& selection, PendingBranches& branches) {
  std::vector<const rcsvers*> selected;
  // Taken out before the loop appends to the same vector, so that only the branches sprouting from
  // this one are added in its place.
  MaybeString number = std::move(branches.back());
  branches.pop_back();
  while (number) {
    const rcsvers* revision = find_revision(rcs, *number);
    if (!revision) {
      fatal("missing version `%s' in RCS file `%s'", number->c_str(), rcs.path.c_str());
    }
    if (selection.log_version_requested(*revision)) selected.push_back(revision);
    // Appended at the end, these come before the branches that were already waiting, so the
    // listing goes depth first.
    branches.insert(branches.end(), revision->branches.begin(), revision->branches.end());
    number = revision->next;
  }
  // On a branch `next` leads from the first revision to the tip, so the selection is gathered
  // oldest first and turned round to match the trunk's newest-first order.
  std::ranges::reverse(selected);
  // Branch scripts lead forwards in time, so the counts are used without the swap that log_trunk
  // makes.
  for (const rcsvers* revision : selected) log_version(rcs, *revision, revision->changes);
}

void log_tree(const file_context& file, const LogSelection& selection) {
  // The trunk is printed in full before any branch. Each later step removes one pending branch and
  // adds only those sprouting from it, so the loop ends when the tree is used up.
  PendingBranches branches = log_trunk(file, selection);
  while (!branches.empty()) log_abranch(*file.rcs, selection, branches);
}

// The header shows this number before any revision is printed, so it is counted separately, with
// the same test that the listing applies.
std::size_t log_count(const rcsnode& rcs, const LogSelection& selection) {
  return std::ranges::count_if(
      rcs.versions, [&](const auto& node) { return selection.log_version_requested(node.data); });
}

int report_missing_rcs_file(const file_context& file) {
  const Entnode* entry = file.entries ? file.entries->find(file.file) : nullptr;
  // Version 0 in the entries marks a file added but not yet committed. Having no RCS file is
  // normal for it, so it is no error; any other file counts as one, even when the message is
  // silenced.
  const bool added = entry && entry->version == "0";
  if (!settings().really_quiet) {
    error(added ? "%s has been added, but not committed" : "nothing known about %s",
          file.file.c_str());
  }
  return added ? 0 : 1;
}

int log_fileproc(const file_context& file, const log_options& options) {
  if (!file.rcs) return report_missing_rcs_file(file);
  rcsnode& rcs = *file.rcs;
  // Answered before the full parse, which the name does not need; so -R wins over -h and -t.
  if (options.name_only) {
    zeb_output(rcs.path + "\n");
    return 0;
  }
  // Must come before the selection and the header, which rely on the revisions being loaded.
  RCS_fully_parse(rcs);
  // Built anew for each file, because the criteria are applied to that file's own revisions.
  const LogSelection selection(options.criteria, rcs);
  log_header(file, options);
  if (options.header_only || options.header_and_description) {
    zeb_output("\n");
    // With both -h and -t given, the description is still printed.
    if (options.header_and_description) log_description(rcs);
  } else {
    print(";\tselected revisions: %zu\n", log_count(rcs, selection));
    log_description(rcs);
    // An RCS file without a head has no trunk to walk, and log_trunk dereferences the head.
    if (rcs.head) log_tree(file, selection);
  }
  zeb_output(std::string(77, '=') + "\n");
  return 0;
}

}  // namespace

int zeblog(const Arguments& args) {
  const log_options options = parse_log_options(args);
  if (root().is_remote()) return request_log(options);
  Wrappers::wrap_setup();  // None applies here, but a faulty one is reported.
  // The attic is included so that removed files can still be logged. A file without an RCS file
  // also reaches log_fileproc, which reports it.
  return start_recursion(
      {.file_proc = [&](file_context& file) { return log_fileproc(file, options); },
       .dir_enter_proc = announce_if_present("Logging")},
      {.names = options.names,
       .local = options.local,
       .which = {.repository = true, .attic = true},
       .lock = WalkLock::read,
       .parse_rcs = true});
}

}  // namespace zeb
