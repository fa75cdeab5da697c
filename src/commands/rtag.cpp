// rtag: names revisions of whole modules, without a working copy.
#include <utility>

#include "base/messages.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/commands.h"
#include "commands/shared.h"
#include "commands/tagging.h"
#include "rcs/edits.h"
#include "rcs/writer.h"
#include "repository/history.h"
#include "repository/root.h"
#include "workdir/modules.h"
#include "workdir/tag_check.h"

namespace zeb {
namespace {

constexpr std::string_view rtag_usage =
    "Usage: %s %s [-aflRnF] [-b] [-d] [-r tag|-D date] tag modules...\n"
    "\t-a\tClear tag from removed files that would not otherwise be tagged.\n"
    "\t-f\tForce a head revision match if tag/date not found.\n"
    "\t-l\tLocal directory only, not recursive\n"
    "\t-R\tProcess directories recursively.\n"
    "\t-n\tNo execution of 'tag program'\n"
    "\t-d\tDelete the given Tag.\n"
    "\t-b\tMake the tag a \"branch\" tag, allowing concurrent development.\n"
    "\t-r rev\tExisting revision/tag.\n"
    "\t-D\tExisting date.\n"
    "\t-F\tMove tag if it already exists\n";

// `send_tag_options` ends with the tag itself, so the modules must be sent after it to keep the
// order of the command line.
int request_rtag(const TagOptions& options) {
  Client client = Client::start_server();
  send_tag_options(client, options);
  for (const std::string& module : options.names) client.send_arg(module);
  return client.finish("rtag");
}

int rtag_delete(rcsnode& rcs, const TagOptions& options) {
  // Nothing to clear is a success: the file lacks the tag, or it lacks the tag given with -r. The
  // number itself is of no interest here, only whether there is one.
  if (!tag_to_clear(rcs, options)) return 0;
  if (RCS_deltag(rcs, options.symtag)) {
    RCS_rewrite(rcs);
    return 0;
  }
  if (!settings().quiet) {
    error("failed to remove tag `%s' from `%s'", options.symtag.c_str(), rcs.path.c_str());
  }
  return 1;
}

/// For a file that has no revision to tag. With -a it loses the tag, as the filters have heard.
int pass_over(rcsnode& rcs, const TagOptions& options) {
  // The deletion is tried before the miss is reported, so a file can lose its tag and still count
  // as an error when -f is given.
  const int errors = options.attic_too ? rtag_delete(rcs, options) : 0;
  // Only a reported miss counts as an error.
  if (options.source.force_tag_match || settings().quiet) return errors;
  error("cannot find tag `%s' in `%s'", c_str(options.source.tag, "head"), rcs.path.c_str());
  return 1;
}

int rtag_fileproc(const file_context& file, const TagOptions& options) {
  // Without a parsed RCS file there is nothing to tag, and the file counts as one error.
  if (!file.rcs) return 1;
  rcsnode& rcs = *file.rcs;
  // This test comes before a revision is selected. Otherwise a removed file under -a, whose
  // revisions can still be found, would get the tag instead of losing it.
  if (options.delete_flag || removed_file_loses_tag(file, options)) {
    return rtag_delete(rcs, options);
  }

  const MaybeString revision = selected_revision(file, options);
  if (!revision) return pass_over(rcs, options);
  // No binding means that the tag stays where it is, either because it is already right or because
  // -F is missing. Neither case is an error, and the file is not rewritten.
  const MaybeString binding = choose_binding(file, *revision, options);
  if (!binding) return 0;
  // The change is made to the parsed file first and reaches the disk with `RCS_rewrite`. A failure
  // here ends the whole command, so files handled earlier keep their new tag.
  if (!RCS_settag(rcs, options.symtag, binding)) {
    fatal("failed to set tag `%s' to revision `%s' in `%s'", options.symtag.c_str(),
          binding->c_str(), rcs.path.c_str());
  }
  RCS_rewrite(rcs);
  return 0;
}

// Tags one module after another, sharing the opened modules file, the history log and the pending
// check of the -r tag. It keeps a reference to the options, which must outlive it.
class ModuleTagger {
 public:
  explicit ModuleTagger(const TagOptions& options)
      : options_(options), unchecked_tag_(options.source.tag) {}

  int tag_module(const std::string& module) {
    const RevisionQuery& source = options_.source;
    // The history record has no field for the source, so its directory field carries it: "D" for a
    // deletion, else the -r tag, else the date, else "A". With `-r REL1 NEW mod` it is REL1, while
    // `revisions` holds NEW.
    const std::string selector =
        options_.delete_flag ? "D" : source.tag.value_or(source.date.value_or("A"));
    // One record is written for each module named, before its files are visited, so an attempt
    // that fails later is recorded as well.
    history_.history_write(
        {.type = 'T', .update_dir = selector, .revisions = options_.symtag, .name = module});
    return modules_.do_module(module,
                              {.type = ModuleType::tag,
                               .proc = [this](const ModulePart& part) { return rtag_proc(part); },
                               .run_programs = options_.run_module_prog,
                               .extra_argument = options_.symtag});
  }

 private:
  int rtag_proc(const ModulePart& part) {
    // `repository_walk` and the "." below depend on this change of directory; a part that cannot
    // be entered counts as one error.
    if (!enter_repository(part)) return 1;
    // The exchange empties the member, so the -r tag is checked once, in the first part that can
    // be entered, and not again for later parts or modules. Without -r there is nothing to check.
    if (const MaybeString tag = std::exchange(unchecked_tag_, std::nullopt)) {
      tag_check_valid(*tag, {.names = part.files, .local = options_.local, .repository = "."});
    }
    // The Attic is searched for a deletion, for -a, and for -r without -f. Adding -f to a plain -r
    // leaves removed files out, so they do not get a tag on their head revision.
    const bool attic = options_.delete_flag || options_.attic_too ||
                       (options_.source.tag && options_.source.force_tag_match);
    return tag_files(
        options_, repository_walk(part, options_.local, attic),
        {.tag_file = [this](const file_context& file) { return rtag_fileproc(file, options_); },
         .skips =
             [this](const Subdirectory& directory) {
               return modules_.excluded().ignore_directory(directory.update_dir);
             }});
  }

  const TagOptions& options_;
  MaybeString unchecked_tag_;
  Modules modules_ = Modules::open_module();
  HistoryLog history_;
};

}  // namespace

int rtag(const Arguments& args) {
  TagOptions options = parse_tag_options(args, "+FanfQqlRdbr:D:", rtag_usage, 1);
  // Without a working copy there is no revision that a file is based on.
  if (options.source.tag == "BASE") fatal("-r BASE needs a working copy");
  if (root().is_remote()) return request_rtag(options);
  // Set after the remote case has returned. It lets `selected_revision` answer `-r 1.4.2` with the
  // branch number 1.4.2 itself.
  options.binds_branch_numbers = true;

  ModuleTagger tagger(options);
  // Errors add up over the modules, so one that fails does not keep the next from being tagged,
  // unless a fatal error ends the command.
  int errors = 0;
  for (const std::string& module : options.names) errors += tagger.tag_module(module);
  return errors;
}

}  // namespace zeb
