// The commit command: its options, and the pass that changes a local repository.

#include "commands/commit.h"

#include <set>

#include "base/messages.h"
#include "base/options.h"
#include "base/output.h"
#include "base/settings.h"
#include "commands/commands.h"
#include "commands/commit_actions.h"
#include "commands/mkmodules.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "rcs/lookup.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "repository/watches.h"
#include "workdir/admin.h"
#include "workdir/tag_check.h"

namespace zeb {
namespace {

constexpr std::string_view commit_usage =
    "Usage: %s %s [-nRlf] [-m msg | -F logfile] [-r rev] files...\n"
    "\t-n\tDo not run the module program (if any).\n"
    "\t-R\tProcess directories recursively.\n"
    "\t-l\tLocal directory only (not recursive).\n"
    "\t-f\tForce the file to be committed; disables recursion.\n"
    "\t-F file\tRead the log message from file.\n"
    "\t-m msg\tLog message.\n"
    "\t-r rev\tCommit to this branch or trunk revision.\n";

// Each failure goes through `fatal`, and the code after it relies on that not returning:
// `*message` is read with no further test.
std::string read_log_file(const std::string& path) {
  File file = File::open(path, Mode::binary);
  if (!file) fatal(errno, "cannot open log file %s", path.c_str());
  if (!file.status()) fatal(errno, "cannot find size of log file %s", path.c_str());
  MaybeString message = file.read_all();
  if (!message) fatal(errno, "cannot read log message from %s", path.c_str());
  return std::move(*message);
}

// The letters `l` and `R` have no case below; `options.local` is handed to `parser.next` instead.
// `-f` sets it as well, which is what its usage line means by disabling recursion.
CommitOptions parse_commit_options(const Arguments& args) {
  CommandOptions parser(args, "+nlRm:fF:r:", commit_usage);
  CommitOptions options;
  MaybeString logfile;
  while (const int letter = parser.next(options.local)) {
    switch (letter) {
      case 'n': options.run_module_prog = false; break;
      case 'm': options.message = parser.value(); break;
      case 'f': options.force = options.local = true; break;
      case 'F': logfile = parser.value(); break;
      case 'r': options.tag = parser.value(); break;
    }
  }
  options.names = parser.operands();
  // `-r 3.` is taken as `-r 3`. A tag that does not begin with a digit is left as it was typed.
  if (is_numeric(options.tag)) options.tag = std::string(trim_right(*options.tag, "."));
  // Tested after the loop, so that `-m` and `-F` clash in either order, and before the log file is
  // read.
  if (logfile && options.message) fatal("cannot specify both a message and a log file");
  if (logfile) options.message = read_log_file(*logfile);
  return options;
}

/// Returns an error count.
int rebuild_if_administrative(const std::string& repository) {
  // The prefix test further down means something only for a repository inside the root, so
  // anything else is counted as an error here.
  if (!path_below(repository, root().directory)) {
    error("internal error: repository (%s) doesn't begin with root (%s)", repository.c_str(),
          root().directory.c_str());
    return 1;
  }
  const std::string directory = join_path(root().directory, admin_module);
  if (!path_below(repository, directory)) return 0;
  print("%s %s: Rebuilding administrative file database\n", settings().program_name.c_str(),
        settings().command_name.c_str());
  // Gets the top administrative directory, even if the commit was in a directory below it.
  mkmodules(directory);
  return 0;
}

// The commits of the directory are already done at this point, so trouble with the program file
// gives a warning and does not change the error count. Having no such file is normal and passes
// silently.
void run_checkin_program(const std::string& repository) {
  File file = File::open(checkin_prog_file, Mode::binary);
  if (!file) {
    if (errno != ENOENT) error(errno, "warning: cannot open %s", checkin_prog_file);
    return;
  }
  const MaybeString contents = file.read_all();
  if (!contents) return error(errno, "warning: error reading %s", checkin_prog_file);
  if (!file.close()) error(errno, "warning: cannot close %s", checkin_prog_file);
  // Just the first line is used as the command. The test for empty contents keeps `front()` from
  // being called on what could be an empty list.
  CommandLine command = run_setup(contents->empty() ? "" : split_lines(*contents).front());
  if (command.words.empty()) return;
  announce_program(command.run_arg(repository));
  run_exec(command);
}

/// Carries out a plan, directory by directory.
class CommitPass {
 public:
  // Options and context are held by reference and must outlive the pass; `commit` keeps both until
  // `run` has returned. The plan is the pass's own copy, because it is used up on the way.
  CommitPass(const CommitOptions& options, CommitPlan plan, CommitContext& context)
      : options_(options), plan_(std::move(plan)), context_(context), message_(options.message) {
    // With names on the command line just those files move to the tag, so the directories must not
    // record it as theirs.
    if (options.names.empty()) directory_tag_.tag = options.tag;
  }

  /// Returns an error count.
  int run() {
    // In each directory the callbacks depend on one another: entering it gets the log message, the
    // file callback commits with that message and collects the changes, and the end of the files
    // logs them and clears the state for the next directory. What is still in `plan_` after the
    // walk was never reached.
    int errors = start_recursion(
        {.file_proc = std::bind_front(&CommitPass::commit_fileproc, this),
         .files_done_proc = std::bind_front(&CommitPass::commit_filesdoneproc, this),
         .dir_enter_proc = std::bind_front(&CommitPass::commit_direntproc, this),
         .dir_leave_proc = std::bind_front(&CommitPass::commit_dirleaveproc, this)},
        options_.walk(/*parse_rcs=*/directory_tag_.tag.has_value()));
    // The walk misses a file whose directory or entry has vanished since the check.
    for (const auto& [directory, items] : plan_) {
      for (const auto& item : items) {
        // The key "." is turned back into an empty prefix, so that a file at the top is reported
        // by its bare name.
        error("could not check in %s",
              join_path(directory == "." ? "" : directory, item.key).c_str());
        ++errors;
      }
    }
    return errors;
  }

 private:
  // A directory without items is still entered if there is work further down, or if there is a
  // directory tag, which `commit_dirleaveproc` has to record there too. Its files are then
  // skipped.
  DirectoryAction commit_direntproc(const Subdirectory& directory) {
    if (!isdir(directory.name)) return DirectoryAction::skip_all;
    const auto items = plan_.find(directory.update_dir);
    if (items == plan_.end()) {
      const bool descend = directory_tag_.tag || has_work_below(directory.update_dir);
      return descend ? DirectoryAction::skip_files : DirectoryAction::skip_all;
    }
    ask_for_message(directory.update_dir, Name_Repository(directory.name, directory.update_dir),
                    items->second);
    return DirectoryAction::process;
  }

  // The map is sorted, so the first key not below the prefix settles the question. For `src` the
  // prefix is `src/`: a key `src-old` sorts before it and is passed over, while `src/lib` is
  // found. For "." the prefix is empty and whatever is left in the plan counts.
  bool has_work_below(const std::string& update_dir) const {
    const std::string prefix = update_dir == "." ? "" : update_dir + '/';
    const auto first = plan_.lower_bound(prefix);
    return first != plan_.end() && first->first.starts_with(prefix);
  }

  // The editor is left out if the options gave a message, but `do_verify` is called either way.
  // The text is fetched after both, and `context_` then carries it to the actions on the files.
  void ask_for_message(const std::string& update_dir, const std::string& repository,
                       const CommitList& items) {
    if (!options_.message) message_.do_editor(update_dir, repository, changes_of(items));
    message_.do_verify(repository);
    context_.message = message_.text().value_or("");
    got_message_ = true;
  }

  int commit_fileproc(file_context& file) {
    const MaybeString& tag = directory_tag_.tag;
    // Comes before the look into the plan, so that a file with nothing to commit counts too: the
    // tag is recorded for the whole directory, and one file where it names a plain revision makes
    // it a non-branch tag.
    if (tag && file.rcs && RCS_gettag(*file.rcs, *tag) && !RCS_nodeisbranch(*file.rcs, *tag)) {
      directory_tag_.nonbranch = true;
    }
    const auto items = plan_.find(directory_key(file.update_dir));
    if (items == plan_.end() || !items->second.contains(file.file)) return 0;
    // Covers a file whose directory did not pass through `commit_direntproc` with this work;
    // otherwise the message is there already.
    if (!got_message_) {
      ask_for_message(directory_key(file.update_dir), file.repository, items->second);
    }

    // Once only, even if the names on the command line lead here again.
    commit_item item = *items->second.findnode(file.file);
    // Taken out before the commit is tried, so that a failure is counted here and not a second
    // time by `run`. An emptied list goes as well, or `has_work_below` would still find it.
    // `items` is not valid after the erase.
    items->second.delnode(file.file);
    if (items->second.empty()) plan_.erase(items);
    return commit_file(file, std::move(item));
  }

  int commit_file(file_context& file, commit_item item) {
    // The walk parses RCS files just for a directory tag. The node may still be null afterwards
    // for an added file, and `checkaddfile` then starts one.
    if (!file.rcs) file.rcs = RCS_parse(file.file, file.repository);
    // Two working files may share an RCS file, and then the first makes the second out of date.
    if (!rcs_files_.insert(rcs_path(file.repository, file.file)).second) {
      const Verdict verdict = check_fileproc(file, options_);
      // Being up to date by now means that there is nothing left to do, which is no error.
      if (!verdict.item) return verdict.refused ? 1 : 0;
    }
    if (!carry_out(file, item)) return 1;
    // Watchers are told, and the change is listed for the log, after the action has succeeded. The
    // change moves out last, with the new revision number that the action has noted in it.
    notify_do(*file.attributes, file.repository, {.type = 'C', .file = file.file});
    committed_.addnode(file.file, std::move(item.change));
    return 0;
  }

  bool carry_out(file_context& file, commit_item& item) {
    if (item.change.kind == log_change::Kind::added) {
      // Worked out at the first added file and kept until the directory is finished, so that all
      // files added there get the same first field.
      if (!major_number_) major_number_ = findmaxrev(*file.entries);
      return add_file(file, item, *major_number_, context_);
    }
    // `modify_file` and `remove_file` use the node without a test of their own.
    if (!file.rcs) fatal("internal error: no parsed RCS file");
    if (item.change.kind == log_change::Kind::modified) return modify_file(file, item, context_);
    return remove_file(file, item.change.tag, context_.message);
  }

  int commit_filesdoneproc(int errors, const FinishedDirectory& directory) {
    // If no message was asked for, nothing was tried in this directory and there is nothing to
    // log. The exchange also clears the flag for the next one.
    if (!std::exchange(got_message_, false)) return errors;
    major_number_.reset();
    // Leaves `committed_` empty, so that the next directory does not log these changes again.
    Update_Logfile(directory.repository, context_.message, std::exchange(committed_, {}));
    errors += rebuild_if_administrative(directory.repository);
    // `errors` includes the count that the walk passed in, so an earlier error also keeps the
    // program from running.
    if (errors == 0 && options_.run_module_prog) run_checkin_program(directory.repository);
    return errors;
  }

  int commit_dirleaveproc(int errors, const Subdirectory& /*directory*/) const {
    // Written on the way out, when it is known whether the files went well. After an error the
    // directory keeps the tag it had.
    if (errors == 0 && directory_tag_.tag) WriteTag("", directory_tag_);
    return errors;
  }

  const CommitOptions& options_;
  CommitPlan plan_;  ///< What is still to be done.
  CommitContext& context_;
  LogMessage message_;
  Sticky directory_tag_;             ///< For every directory, if it has a tag.
  std::set<std::string> rcs_files_;  ///< Those that have been dealt with.

  // Of the current directory.
  bool got_message_ = false;
  ChangeList committed_;
  MaybeString major_number_;
};

}  // namespace

int commit(const Arguments& args) {
  const CommitOptions options = parse_commit_options(args);
  if (root().is_remote()) return request_commit(options);

  if (options.tag) {
    tag_check_valid(*options.tag,
                    {.names = options.names, .local = options.local, .aflag = options.aflag()});
  }
  // Made before the locks, so that its last wait for the clock comes after their release.
  CommitContext context{.wrappers = Wrappers::wrap_setup()};
  // Held until the function returns. The plan is made under the same locks as the pass, so that
  // other writers who respect them cannot make it out of date in between.
  const DirectoryLocks locks = lock_tree_for_write(options.names, options.local, options.aflag());
  CommitPlan plan = plan_commit(options);
  // Without execution the command ends here, after all checks have been made and refusals
  // reported.
  return settings().noexec ? 0 : CommitPass(options, std::move(plan), context).run();
}

}  // namespace zeb
