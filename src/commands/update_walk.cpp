// What an update does to directories: making, tagging, scanning and pruning them.

#include "base/messages.h"
#include "base/settings.h"
#include "commands/shared.h"
#include "commands/update.h"
#include "commands/update_file.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

// A directory that is already gone (ENOENT) counts as removed. Other failures are reported, and
// the caller carries on.
void remove_directory(const std::string& path) {
  if (!unlink_file_dir(path) && errno != ENOENT) {
    error(errno, "cannot remove %s directory", path.c_str());
  }
}

// Unlike a directory that cannot be removed, a file that stays here is fatal; only its absence is
// accepted.
void clear_static(const std::string& directory) {
  const std::string path = join_path(directory, static_file);
  if (!unlink_file(path) && errno != ENOENT) fatal(errno, "cannot remove file %s", path.c_str());
}

// Does nothing where the file is missing. Otherwise its first line is the command, and the
// repository directory for `update_dir` becomes the last argument; further lines are not used.
void run_update_program(const std::string& update_dir) {
  if (!isreadable(update_prog_file)) return;
  const MaybeString contents = read_optional_file(update_prog_file);
  if (!contents) return;
  if (contents->empty()) return error("unexpected end of file on %s", update_prog_file);
  CommandLine command = run_setup(split_lines(*contents).front());
  command.run_arg(Name_Repository("", update_dir));
  announce_program(command);
  run_exec(command);
}

/// Leaves the current directory, and removes it if it is empty.
void prune(const Subdirectory& directory) {
  // The code below goes up one level and uses the name from there. From `a/b` that leads to `a`,
  // where `a/b` does not name the directory, and `.` has no name to remove.
  if (directory.name.find('/') != std::string::npos || directory.name == ".") return;
  // The step up comes first, because the name is relative to the parent. If the directory turns
  // out not to be empty, the process stays in the parent all the same.
  if (!change_directory("..") || !isemptydir(directory.name, Absence::reported)) return;
  remove_directory(directory.name);
  if (directory.parent_entries) {
    directory.parent_entries->Subdir_Deregister(directory.name);
  } else {
    Subdir_Deregister("", directory.name);
  }
}

// Carries state between the four callbacks of one walk. Entering a directory sets `handled_` and
// `written_sticky_`, its files add to them, and the end of its files takes both out again. A tag
// or date taken over from a parent lives longer, until the walk leaves the directory that took it.
class UpdateWalk {
 public:
  UpdateWalk(const UpdateOptions& options, const UpdateScope& scope)
      : options_(options), scope_(scope), join_(parse_join(options.joins)) {}

  int update_fileproc(const file_context& file);
  int update_filesdone_proc(int errors, const FinishedDirectory& directory);
  DirectoryAction update_dirent_proc(const Subdirectory& directory);
  int update_dirleave_proc(int errors, const Subdirectory& directory);

  /// The number of directories that were wanted and had to be left out.
  int refused() const { return refused_; }

 private:
  bool prepare_existing(const Subdirectory& directory);
  bool create(const Subdirectory& directory);
  void inherit_sticky(const std::string& update_dir);
  void learn_kind_of_tag(rcsnode& rcs);
  Sticky sticky() const { return {.tag = options_.selection.tag, .date = options_.selection.date}; }

  // A copy, because `inherit_sticky` changes the selection during the walk and the caller's
  // options must stay as they are.
  UpdateOptions options_;
  // Borrowed, so the scope must outlive the walk.
  const UpdateScope& scope_;
  const std::optional<Join> join_;
  HistoryLog history_;
  int refused_ = 0;

  // The new directory, if any, whose parent's tag or date is in force until the walk leaves it.
  MaybeString tag_update_dir_;
  // Both are absent in a directory that is visited only for files that the user named.
  std::optional<NameList> handled_;
  // What was written for the current directory. Its `nonbranch` may still change while the files
  // are visited.
  std::optional<Sticky> written_sticky_;
};

int UpdateWalk::update_fileproc(const file_context& file) {
  FileUpdate update(file, options_, history_);
  if (file.rcs) learn_kind_of_tag(*file.rcs);
  // Recorded before the update, so the name is on the list even when the update fails.
  if (handled_) handled_->addnode(file.file);
  const int errors = update.update_file();
  // A join works on the updated file, so it is left out once the update has reported errors.
  return errors == 0 && join_ ? update.join_file(*join_) : errors;
}

/// Only the files can tell whether the directory's tag is a branch.
void UpdateWalk::learn_kind_of_tag(rcsnode& rcs) {
  // Nothing is left to learn without a tag, or once one file has shown that it is no branch.
  if (!written_sticky_ || !written_sticky_->tag || written_sticky_->nonbranch) return;
  const std::string& tag = *written_sticky_->tag;
  // A file in which the tag is not found leaves this false, so a later file can still decide.
  written_sticky_->nonbranch = RCS_getversion(rcs, {.tag = tag}) && !RCS_nodeisbranch(rcs, tag);
}

int UpdateWalk::update_filesdone_proc(int errors, const FinishedDirectory& directory) {
  // Taking the value out leaves the member absent, so nothing of this directory reaches the next
  // one.
  const std::optional<Sticky> written = std::exchange(written_sticky_, std::nullopt);
  // The tag was first written on entry, before any file had been seen. It is written again only if
  // a file has shown that it is not a branch.
  if (written && written->nonbranch) WriteTag("", *written);

  if (const std::optional<NameList> handled = std::exchange(handled_, std::nullopt)) {
    // A name `x` in `src` is listed as `src/x`; in the top directory the prefix is empty instead
    // of `.`.
    const std::string prefix = directory.update_dir == "." ? "" : directory.update_dir;
    for (const std::string& name : options_.ignored.ignore_files(*handled, directory.entries)) {
      write_letter(join_path(prefix, name), '?');
    }
  }

  // An export gives up its administrative directory only here, after its files are done. Other
  // updates make up for a missing root file, unless they only write to standard output.
  if (options_.exporting) {
    remove_directory(admin_dir);
  } else if (!options_.pipeout && !isfile("ZEB/Root")) {
    Create_Root("", root().original);
  }
  return errors;
}

DirectoryAction UpdateWalk::update_dirent_proc(const Subdirectory& directory) {
  // Tested before anything else, so that an excluded directory is neither made nor tagged.
  if (is_excluded(directory, scope_.excluded)) return DirectoryAction::skip_all;
  const bool ready = isdir(directory.name) ? prepare_existing(directory) : create(directory);
  if (!ready) return DirectoryAction::skip_all;
  // With output to a pipe the list stays absent, and so no `?` lines are written for the
  // directory.
  if (!options_.pipeout) handled_.emplace();
  if (!settings().quiet) error("Updating %s", directory.update_dir.c_str());
  return DirectoryAction::process;
}

/// Returns false for a directory that is none of our business.
bool UpdateWalk::prepare_existing(const Subdirectory& directory) {
  // Such an update leaves the working copy alone, so an administrative directory is not required
  // either.
  if (options_.pipeout) return true;
  if (!isdir(join_path(directory.name, admin_dir))) return false;
  // An export would make an end of a working copy that happens to lie in its way.
  if (options_.exporting && directory.name != ".") {
    error("there is a version in %s already", directory.update_dir.c_str());
    ++refused_;
    return false;
  }
  if (options_.build_dirs) clear_static(directory.name);
  if (options_.changes_sticky()) {
    // Kept as well as written, for `learn_kind_of_tag` to complete from the files.
    written_sticky_ = sticky();
    WriteTag(directory.name, *written_sticky_);
  }
  return true;
}

/// Returns whether the directory was made.
bool UpdateWalk::create(const Subdirectory& directory) {
  if (!options_.build_dirs) return false;
  if (settings().noexec) {
    error("New directory `%s' -- ignored", directory.update_dir.c_str());
    return false;
  }
  // A name from the command line may lie deeper than the current directory.
  const std::string path = strip_trailing_slashes(directory.name);
  // For `a/b/` the path is `a/b`, the name is `b`, and `start` is given `a`. A plain `b` needs no
  // `start`.
  const std::string name = last_component(path);
  std::optional<saved_dir> start;
  if (name != path) start.emplace(directory_part(path));
  const std::string repository = start ? join_path(Name_Repository(), name) : directory.repository;
  // Checked before anything is made, so a name that the repository lacks leaves no directory
  // behind.
  if (!isdir(repository)) return false;

  // Must come before `sticky()` is read, since it changes the selection from which that is built.
  if (!options_.changes_sticky()) inherit_sticky(directory.update_dir);
  written_sticky_ = sticky();
  make_directory(name);
  Create_Admin({.directory = name,
                .update_dir = directory.update_dir,
                .repository = repository,
                .sticky = *written_sticky_});
  // An export keeps no administrative files, so the parent gets no entry for the directory.
  if (options_.exporting) return true;
  if (directory.parent_entries) {
    directory.parent_entries->Subdir_Register(name);
  } else {
    Subdir_Register("", name);
  }
  return true;
}

void UpdateWalk::inherit_sticky(const std::string& update_dir) {
  const Sticky parent = ParseTag();
  options_.selection.tag = parent.tag;
  options_.selection.date = parent.date;
  // Marks where the borrowed selection ends. If the parent has neither tag nor date, there is
  // nothing to undo later.
  if (parent.tag || parent.date) tag_update_dir_ = update_dir;
}

int UpdateWalk::update_dirleave_proc(int errors, const Subdirectory& directory) {
  // An absent mark equals no directory, so a selection that the user gave is not reset here.
  if (tag_update_dir_ == directory.update_dir) {
    options_.selection.tag.reset();
    options_.selection.date.reset();
    tag_update_dir_.reset();
  }
  // Has to run before pruning, which moves to the parent and may remove the directory.
  if (errors == 0 && !settings().noexec) run_update_program(directory.update_dir);
  if (options_.prune_dirs && !options_.pipeout) prune(directory);
  return errors;
}

}  // namespace

int do_update(const UpdateOptions& options, const UpdateScope& scope) {
  UpdateWalk walk(options, scope);
  // A tag, a date or a join can ask for revisions of files that now lie in the attic.
  const bool attic = options.selection.tag || options.selection.date || !options.joins.empty();
  const int errors = start_recursion(
      {.file_proc = std::bind_front(&UpdateWalk::update_fileproc, &walk),
       .files_done_proc = std::bind_front(&UpdateWalk::update_filesdone_proc, &walk),
       .dir_enter_proc = std::bind_front(&UpdateWalk::update_dirent_proc, &walk),
       .dir_leave_proc = std::bind_front(&UpdateWalk::update_dirleave_proc, &walk)},
      {.names = options.names,
       .local = options.local,
       .which = {.local = scope.working_copy, .repository = true, .attic = attic},
       .aflag = options.aflag,
       .lock = WalkLock::read,
       .update_dir = scope.update_dir,
       .parse_rcs = true});
  // Refused directories count as errors: with no errors from the walk and two refusals the result
  // is 2.
  return errors + walk.refused();
}

}  // namespace zeb
