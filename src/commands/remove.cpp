// zeb remove: schedules files for removal by the next commit.
#include "base/messages.h"
#include "base/options.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/commands.h"
#include "commands/shared.h"
#include "platform/filesystem.h"
#include "repository/root.h"
#include "workdir/admin.h"
#include "workdir/version.h"

namespace zeb {
namespace {

constexpr std::string_view remove_usage =
    "Usage: %s %s [-flR] [files...]\n"
    "\t-f\tDelete the file before removing it.\n"
    "\t-l\tProcess this directory only (not recursive).\n"
    "\t-R\tProcess directories recursively.\n";

struct RemoveOptions {
  // Setting it together with `noexec` leaves it false, so later code need not ask about -n again
  // before deleting.
  bool force = false;  ///< Never under -n.
  bool local = false;
  Arguments names = {};
};

// The parser is handed `local`, so only -f comes back to the loop; the first result that is not
// 'f' ends it. What is left over becomes the list of names.
RemoveOptions parse_remove_options(const Arguments& args) {
  RemoveOptions options;
  CommandOptions parser(args, "+flR", remove_usage);
  while (parser.next(options.local) == 'f') options.force = !settings().noexec;
  options.names = parser.operands();
  return options;
}

/// Deletes the working file, but only one that has an entry: nothing could bring back the others.
int remove_force_fileproc(const file_context& file) {
  // A walk may offer a file from a directory without entries, so the list itself can be null.
  // Entries of another kind than a file are passed over too.
  const Entnode* entry = file.entries ? file.entries->find(file.file) : nullptr;
  if (!entry || entry->kind != Entnode::Kind::file) return 0;
  // A file that is already gone is the wanted outcome, so ENOENT is no error. Another failure is
  // reported but not returned: the file is then still there, and `remove_fileproc` counts it as
  // existing.
  if (!unlink_file(file.file) && errno != ENOENT) {
    error(errno, "unable to remove %s", file.fullname.c_str());
  }
  return 0;
}

// The local deletions come before the connection, so that `send_files` looks at a directory from
// which the -f files have already gone. The wrappers are moved into the client and are of no use
// here afterwards.
int request_remove(const RemoveOptions& options, Wrappers wrappers) {
  if (options.force && !settings().noexec) {
    start_recursion({.file_proc = remove_force_fileproc},
                    {.names = options.names, .local = options.local});
  }
  Client client = Client::start_server(IgnoreList::ign_setup(), std::move(wrappers));
  client.send_flag(options.local, "-l");
  client.send_file_names(options.names);
  client.send_files(options.names, {.local = options.local});
  return client.finish("remove");
}

struct Tally {
  int removed_files = 0;
  int existing_files = 0;
};

/// After -f, which has kept the files that have no entry.
void remove_fileproc(const file_context& file, const RemoveOptions& options, Tally& tally) {
  // Looked up after the deletion in the same step of the walk, so an absent `file_stamp` covers
  // both a file that the user deleted and one that -f has just deleted.
  const vers_ts version = Version_TS(file, {.force_tag_match = false});
  const char* name = file.fullname.c_str();
  const bool verbose = !settings().quiet;
  // Without -f, a file that exists but has no entry falls through to the next branch and is
  // counted as existing. From the third branch on, `entry_version` is known to be set.
  if (!version.entry_version && (options.force || !version.file_stamp)) {
    if (verbose) error("nothing known about `%s'", name);
  } else if (version.file_stamp) {
    ++tally.existing_files;
    if (verbose) error("file `%s' still in working directory", name);
  } else if (version.is_added()) {
    // An addition that was not committed is undone on the spot, together with its stored
    // description. No commit is needed, so the tally stays as it is.
    file.entries->Scratch_Entry(file.file);
    unlink_file(description_file(file.file));
    if (verbose) error("removed `%s'", name);
  } else if (version.is_removed()) {
    // Tested before the version gets its minus sign below; otherwise a second remove would turn
    // -1.4 into --1.4.
    if (verbose) error("file `%s' already scheduled for removal", name);
  } else if (starts_with_digit(c_str(version.tag))) {
    error("cannot remove file `%s' which has a numeric sticky tag of `%s'", name,
          c_str(version.tag));
  } else {
    // The minus sign in front of the version is what marks the removal: an entry at 1.4 is
    // registered again as -1.4, with its old stamp.
    Entnode entry =
        version.make_entry(file.file, "-" + *version.entry_version, *version.entry_stamp);
    entry.conflict = version.conflict;
    file.entries->Register(std::move(entry));
    ++tally.removed_files;
    if (verbose) error("scheduling `%s' for removal", name);
  }
}

}  // namespace

int zebremove(const Arguments& args) {
  const RemoveOptions options = parse_remove_options(args);
  Wrappers wrappers = Wrappers::wrap_setup();
  if (root().is_remote()) return request_remove(options, std::move(wrappers));

  Tally tally;
  // It returns 0 for each file, even one that could not be removed, so `errors` holds what the
  // walk itself reports. Deletion must precede `remove_fileproc`, which judges the file by whether
  // it still exists.
  const auto remove_file = [&](const file_context& file) {
    if (options.force) remove_force_fileproc(file);
    remove_fileproc(file, options, tally);
    return 0;
  };
  const int errors = start_recursion(
      {.file_proc = remove_file, .dir_enter_proc = announce("Removing")},
      {.names = options.names, .local = options.local, .lock = WalkLock::read, .parse_rcs = true});
  suggest_commit("remove", tally.removed_files);
  if (tally.existing_files == 1) error("1 file exists; remove it first");
  if (tally.existing_files > 1) error("%d files exist; remove them first", tally.existing_files);
  return errors;
}

}  // namespace zeb
