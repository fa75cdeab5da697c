/*
 * Walks the files and directories that a command names, calls the command's callbacks on the way,
 * and adds up the errors they return. Files named one by one are visited first, grouped by
 * directory; named directories follow, and each is finished with its own files before the walk
 * goes down into its subdirectories. A `walk_frame` carries what belongs to the directory being
 * visited: its paths, entries and file attributes. A lock that the options ask for covers one
 * directory's files and is released before any subdirectory is entered. Much of the code depends
 * on the current directory, which changes with each step down.
 */
#include "workdir/walker.h"

#include <optional>
#include <set>
#include <utility>

#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/layout.h"
#include "workdir/admin.h"
#include "workdir/entry_line.h"
#include "workdir/find_names.h"
#include "workdir/walk_targets.h"

namespace zeb {
namespace {

/// The directory that is being visited.
struct walk_frame {
  std::string update_dir;
  std::string repository;
  DirectoryAction action;
  // Built from `repository`, which must therefore be declared before it.
  FileAttributes attributes{repository};
  std::optional<Entries> opened = {};

  // Null until `open_for_files` has run, and throughout a walk that does not go through a working
  // copy.
  Entries* entries() { return opened ? &*opened : nullptr; }
};

Arguments keys_of(const NameList& list) {
  Arguments keys;
  for (const auto& node : list) keys.push_back(node.key);
  return keys;
}

std::string dot_if_empty(const std::string& update_dir) {
  return update_dir.empty() ? "." : update_dir;
}

/// The path of `name` within `directory`, where `.` adds nothing.
std::string descend(const std::string& directory, const std::string& name) {
  // From `src`, the name `lib` gives `src/lib`, and `.` gives `src` again.
  return name == "." ? directory : join_path(directory, name);
}

/// Only once, though a command may walk through its arguments several times.
void warn_of_admin_dir(const std::string& name) {
  // The initialiser of a static runs on the first call only, so the message names the first such
  // directory and later ones are skipped silently.
  [[maybe_unused]] static const bool warned = [&] {
    error("warning: directory %s specified in argument", admin_dir);
    error("but ZEB uses %s for its own purposes; skipping %s directory", admin_dir, name.c_str());
    return true;
  }();
}

/// False, after a warning, for a working directory that has lost a file it cannot do without.
bool is_intact(const Subdirectory& directory) {
  for (const char* needed : {repository_file, entries_file}) {
    if (isfile(join_path(directory.name, needed))) continue;
    // Without any admin directory this is not a damaged working directory but none at all, and
    // `choose_action` goes on to decide about it.
    if (!isdir(join_path(directory.name, admin_dir))) return true;
    error("ignoring %s (%s missing)", directory.update_dir.c_str(), needed);
    return false;
  }
  return true;
}

/// False, after a message, for a name that a repository may hold but the entries could not, or
/// for a directory whose `ZEB/Repository` could not. A directory's name may be a path, as on the
/// command line.
bool can_be_recorded(const std::string& shown, const std::string& name, bool is_file) {
  const char* objection = nullptr;
  if (!is_file) {
    objection = repository_path_objection(name);
  } else if (!is_entry_name(name) || is_admin_dir(name)) {
    // The name is refused already; looking for the line feed only selects the message.
    objection = name.find('\n') != std::string::npos ? "the name holds a line feed"
                                                     : "the name is reserved";
  }
  if (!objection) return true;
  error("skipping `%s': %s", shown.c_str(), objection);
  return false;
}

// Keeps references to the callbacks and options, so both must outlive it. `start_recursion`
// creates and runs it within one call, which is why callers can pass temporaries.
class Walk {
 public:
  Walk(const WalkCallbacks& callbacks, const WalkOptions& options)
      : callbacks_(callbacks), options_(options) {}

  int run() const {
    const WalkTargets targets = find_walk_targets(options_);
    int errors = 0;
    for (const auto& [directory, files] : targets.files) {
      // With `src src/a.c` on the command line, the visit to the directory `src` covers `a.c`,
      // which would otherwise be visited twice.
      if (targets.directories.contains(directory)) continue;
      errors += unroll_files_proc(directory, keys_of(files));
    }
    if (targets.directories.empty()) return errors;
    // This frame serves only as the parent of the named directories. Its entries are not opened,
    // so those directories get a null `parent_entries`.
    walk_frame top = begin_directory(options_.update_dir, top_action());
    return errors + visit_subdirectories(top, keys_of(targets.directories));
  }

 private:
  DirectoryAction top_action() const {
    return options_.local ? DirectoryAction::skip_dirs : DirectoryAction::process;
  }

  /// Visits some files of a directory, and nothing else there.
  int unroll_files_proc(const std::string& directory, const Arguments& files) const {
    const saved_dir outer(directory);
    // Must follow the change of directory, because the repository is found from the current one.
    walk_frame frame = begin_directory(descend(options_.update_dir, directory), top_action());
    int errors = 0;
    if (callbacks_.file_proc) {
      // The lock lasts to the end of this block, so `finish_files` runs without it.
      const DirectoryLocks lock = open_for_files(frame);
      errors = visit_files(frame, files);
    }
    errors = finish_files(frame, errors);
    if (frame.opened) frame.opened->Entries_Close();
    return errors;
  }

  /// Visits the whole of the current directory.
  int do_recursion(const std::string& update_dir, DirectoryAction action) const {
    walk_frame frame = begin_directory(update_dir, action);
    const bool visits_files = callbacks_.file_proc && action != DirectoryAction::skip_files;
    if (visits_files) require_repository(frame);

    // Names are listed under the lock, or a commit could add a file or move it to the Attic unseen.
    DirectoryLocks locks = visits_files ? open_for_files(frame) : DirectoryLocks{};
    NameFinder finder(frame.repository, options_.which, frame.entries());
    const Arguments subdirectories =
        action == DirectoryAction::skip_dirs ? Arguments{} : finder.Find_Directories();
    int errors = visits_files ? visit_files(frame, finder.Find_Names()) : 0;
    // Released before the final callback and before the subdirectories, whose files are visited
    // under locks of their own.
    locks.clear();

    errors = finish_files(frame, errors);
    errors += visit_subdirectories(frame, subdirectories);
    // The entries stay open until here because the subdirectories' callbacks receive them as
    // `parent_entries`.
    if (frame.opened) frame.opened->Entries_Close();
    return errors;
  }

  walk_frame begin_directory(const std::string& update_dir, DirectoryAction action) const {
    return {.update_dir = update_dir, .repository = find_repository(update_dir), .action = action};
  }

  std::string find_repository(const std::string& update_dir) const {
    // Empty for a directory without an admin directory. Outside a working copy, the current
    // directory is itself the repository directory.
    if (options_.which.local) return isdir(admin_dir) ? Name_Repository("", update_dir) : "";
    const MaybeString here = xgetwd();
    if (!here) fatal(errno, "could not get working directory");
    return *here;
  }

  /// Says what is wrong with the repository directory before a lock fails for a lesser reason.
  void require_repository(walk_frame& frame) const {
    // Still empty if there is no admin directory; the lookup is put off until files are to be
    // visited.
    if (frame.repository.empty()) frame.repository = Name_Repository("", frame.update_dir);
    if (options_.which.repository && !isreadable(frame.repository)) {
      fatal(errno, "cannot open directory %s", frame.repository.c_str());
    }
  }

  /// Opens the entries, and returns the lock under which the files are to be visited.
  DirectoryLocks open_for_files(walk_frame& frame) const {
    if (options_.which.local) frame.opened = Entries::Entries_Open(options_.aflag);
    DirectoryLocks locks;
    // The entries are open by now, so a visit without a lock has them too.
    if (frame.repository.empty() || options_.lock == WalkLock::none) return locks;
    if (options_.lock == WalkLock::write) return lock_dir_for_write(frame.repository);
    locks.push_back(Reader_Lock(frame.repository));
    return locks;
  }

  // Needs `file_proc` to be set, which both callers test.
  int visit_files(walk_frame& frame, const Arguments& files) const {
    if (callbacks_.files_begin_proc) {
      callbacks_.files_begin_proc(frame.repository, frame.update_dir);
    }
    int errors = 0;
    for (const std::string& name : files) errors += do_file_proc(frame, name);
    // Without a lock the attributes stay in the frame, and `finish_files` writes them.
    if (options_.lock == WalkLock::none) return errors;

    // Once the lock is gone, writing what was read under it could undo another process's change.
    FileAttributes attributes = std::exchange(frame.attributes, FileAttributes(frame.repository));
    // The frame now holds fresh attributes, so `finish_files` will write only what the final
    // callback changes. Under a read lock other readers may be at work, hence the separate way of
    // writing.
    const bool stored = options_.lock == WalkLock::read ? attributes.write_among_readers()
                                                        : attributes.fileattr_write();
    return errors + (stored ? 0 : 1);
  }

  int do_file_proc(walk_frame& frame, const std::string& name) const {
    // Such a name counts as one error and does not reach the callback.
    if (options_.which.local && !can_be_recorded(join_path(frame.update_dir, name), name, true)) {
      return 1;
    }
    file_context file{.file = name,
                      .update_dir = frame.update_dir,
                      .fullname = join_path(frame.update_dir, name),
                      .repository = frame.repository,
                      .entries = frame.entries(),
                      .attributes = &frame.attributes};
    if (options_.parse_rcs && !file.repository.empty()) file.rcs = RCS_parse(name, file.repository);
    const int errors = callbacks_.file_proc(file);
    zeb_flushout();
    return errors;
  }

  int finish_files(walk_frame& frame, int errors) const {
    if (callbacks_.files_done_proc) {
      // The callback's result replaces the count, so it has to pass on the errors it was given, or
      // they are lost.
      errors = callbacks_.files_done_proc(errors, {.update_dir = dot_if_empty(frame.update_dir),
                                                   .repository = frame.repository,
                                                   .entries = frame.entries(),
                                                   .attributes = frame.attributes});
    }
    // A failed write of the attributes adds one error.
    return errors + (frame.attributes.fileattr_write() ? 0 : 1);
  }

  int visit_subdirectories(walk_frame& parent, const Arguments& names) const {
    int errors = 0;
    for (const std::string& name : names) {
      if (is_admin_dir(name)) {
        warn_of_admin_dir(name);
      } else {
        errors += do_dir_proc(parent, name);
      }
    }
    return errors;
  }

  int do_dir_proc(walk_frame& parent, const std::string& name) const {
    // Most commands would not have entered a directory that only the repository has.
    if (options_.which.local && !can_be_recorded(descend(parent.update_dir, name), name, false)) {
      return isdir(name) ? 1 : 0;
    }
    const Subdirectory directory{
        .name = name,
        .update_dir = dot_if_empty(descend(parent.update_dir, name)),
        .repository = parent.repository.empty() ? "" : descend(parent.repository, name),
        .parent_entries = parent.entries()};
    DirectoryAction action = choose_action(directory);
    if (action == DirectoryAction::skip_all) return 0;
    // Only the top frame can have this action here, since `do_recursion` lists no subdirectories
    // under it. It passes the `local` option on to the named directories, whatever the callback
    // chose.
    if (parent.action == DirectoryAction::skip_dirs) action = DirectoryAction::skip_dirs;

    const saved_dir outer(name);
    // Undoes `dot_if_empty`: within the walk the starting directory has an empty path, and `.` is
    // the form for callbacks.
    const int errors =
        do_recursion(directory.update_dir == "." ? "" : directory.update_dir, action);
    // As with the files, this result replaces the count of errors.
    return callbacks_.dir_leave_proc ? callbacks_.dir_leave_proc(errors, directory) : errors;
  }

  DirectoryAction choose_action(const Subdirectory& directory) const {
    const bool in_working_copy = options_.which.local;
    if (in_working_copy && !is_intact(directory)) return DirectoryAction::skip_all;
    // A callback also decides about directories that are not on disk; without one, a walk through
    // a working copy skips them.
    if (callbacks_.dir_enter_proc) return callbacks_.dir_enter_proc(directory);
    return in_working_copy && !isdir(directory.name) ? DirectoryAction::skip_all
                                                     : DirectoryAction::process;
  }

  const WalkCallbacks& callbacks_;
  const WalkOptions& options_;
};

}  // namespace

int start_recursion(const WalkCallbacks& callbacks, const WalkOptions& options) {
  return Walk(callbacks, options).run();
}

// The returned function keeps the pointer and not the text, so `activity` must outlive it, as a
// string literal does.
std::function<DirectoryAction(const Subdirectory&)> announce(const char* activity) {
  return [activity](const Subdirectory& directory) {
    if (!settings().quiet) error("%s %s", activity, directory.update_dir.c_str());
    return DirectoryAction::process;
  };
}

// Walks the tree once to collect the repository directories, then asks for all their locks in one
// call. The set drops duplicates and hands them over in sorted order.
DirectoryLocks lock_tree_for_write(const Arguments& names, bool local, bool aflag) {
  std::set<std::string> repositories;
  const auto collect = [&](int errors, const FinishedDirectory& directory) {
    if (!directory.repository.empty()) repositories.insert(directory.repository);
    return errors;
  };
  // With no `file_proc` the walk visits no files and takes no locks, yet `finish_files` still
  // reports each directory to `collect`.
  start_recursion({.files_done_proc = collect}, {.names = names, .local = local, .aflag = aflag});
  return Writer_Lock({repositories.begin(), repositories.end()});
}

}  // namespace zeb
