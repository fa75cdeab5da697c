/*
 * Parses the options of both tagging commands and carries out their walks in two passes. The first
 * pass holds read locks, asks the caller's checks and the `taginfo` filters, and ends the command
 * on any error; the second holds write locks and lets the caller's callback change the files. Both
 * passes choose revisions through the same functions, so what the filters hear follows the choice
 * made later. These functions expect options that `parse_tag_options` has filled in.
 */
#include "commands/tagging.h"

#include <utility>

#include "base/getdate.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/output.h"
#include "base/revnum.h"
#include "commands/shared.h"
#include "rcs/edits.h"
#include "repository/admin_files.h"
#include "workdir/version.h"

namespace zeb {
namespace {

/// Whether the tag holds `binding` as it stands. A branch tag never counts under -b, since that
/// makes a new branch.
bool holds_already(rcsnode& rcs, const std::string& binding, const TagOptions& options) {
  // A file without the tag yields no number and so compares unequal to any binding.
  return !options.branch_mode && translate_symtag(rcs, options.symtag) == binding;
}

/// The revision that the filters are told of, if the file's tag is going to change.
MaybeString revision_to_report(const file_context& file, const TagOptions& options) {
  MaybeString revision = selected_revision(file, options);
  // An entry of a file that is added or removed and not committed names no revision.
  if (!revision || *revision == "0" || revision->starts_with('-')) return std::nullopt;
  // The pointer needs no test here: `selected_revision` returns nothing for a file without an RCS
  // file.
  rcsnode& rcs = *file.rcs;
  const bool changes = RCS_gettag(rcs, options.symtag)
                           ? options.force_tag_move && !holds_already(rcs, *revision, options)
                           : !options.delete_flag;
  if (!changes) revision.reset();
  return revision;
}

/// Whether rtag -a takes the tag off the file instead of binding it.
bool clears_tag(const file_context& file, const TagOptions& options) {
  // Follows the decisions of `rtag_fileproc`: first a removed file when no source is named, then a
  // file where the source selects nothing, which `pass_over` handles. The two must be kept in
  // step, or the filters would hear of other changes than those made.
  return options.attic_too && !options.delete_flag &&
         (removed_file_loses_tag(file, options) || !selected_revision(file, options));
}

/// `files` holds a name and a revision for each file.
int run_taginfo(const TagOptions& options, const char* operation, const std::string& repository,
                const Arguments& files) {
  // The filter sees the tag, the operation and the repository directory, then the pairs: `REL1 add
  // /repo/src a.c 1.2 b.c 1.7`.
  Arguments arguments = {options.symtag, operation, repository};
  arguments.insert(arguments.end(), files.begin(), files.end());
  const auto pretag_proc = [&](const std::string&, const std::string& filter) {
    // The inner function captures nothing, which it must not do: `run_check_filter` takes a plain
    // function pointer.
    return run_check_filter(filter, arguments, [](int errnum, const char* program) {
      error(errnum, "cannot find pre-tag filter '%s'", program);
    });
  };
  const int objections = Parse_Info("taginfo", repository, pretag_proc, AllLines::applied);
  if (objections > 0) error("Pre-tag check failed");
  return objections;
}

/// What the filters hear of a directory: a name and a revision for each file whose tag is set,
/// and for each file that rtag -a takes the tag off.
struct Report {
  // A flat list with two elements for each file, the name followed by the revision, so that it can
  // be appended to a filter's arguments as it is.
  Arguments tagged = {};
  Arguments cleared = {};
};

// Makes the first pass, in which no tag is written. It returns only if neither the checks, the
// filters nor the walk reported an error.
void check_tagging(const TagOptions& options, const WalkOptions& walk,
                   const TagCallbacks& callbacks) {
  std::optional<Report> reported;  // Present once a file of the directory has passed.
  const auto check_fileproc = [&](file_context& file) {
    if (callbacks.refuses && callbacks.refuses(file)) return 1;
    // Created even if the file turns out to need no change. The filters then still run for the
    // directory, with just the tag, the operation and the repository.
    if (!reported) reported.emplace();
    if (clears_tag(file, options)) {
      if (const auto number = tag_to_clear(*file.rcs, options)) {
        reported->cleared.insert(reported->cleared.end(), {file.file, *number});
      }
    } else if (const auto revision = revision_to_report(file, options)) {
      reported->tagged.insert(reported->tagged.end(), {file.file, *revision});
    }
    return 0;
  };
  const auto check_filesdoneproc = [&](int errors, const FinishedDirectory& directory) {
    // Taking the report also empties it, so that the next directory starts afresh. If no file
    // passed, the filters are not asked and the earlier errors are handed on.
    const auto files = std::exchange(reported, std::nullopt);
    if (!files) return errors;
    const char* operation = options.delete_flag ? "del" : options.force_tag_move ? "mov" : "add";
    errors += run_taginfo(options, operation, directory.repository, files->tagged);
    // A filter that guards a tag must be able to refuse its removal too.
    if (!files->cleared.empty()) {
      errors += run_taginfo(options, "del", directory.repository, files->cleared);
    }
    return errors;
  };
  const auto enter = [&](const Subdirectory& directory) {
    // Skipped without a word, since `tag_files` announces the same directory in the second pass
    // and the notice would otherwise appear twice.
    const bool skipped = callbacks.skips && callbacks.skips(directory);
    return skipped ? DirectoryAction::skip_all : DirectoryAction::process;
  };
  // Refusals and objections of all directories are added up before the command ends, so the user
  // sees them together rather than one at a time.
  if (start_recursion({.file_proc = check_fileproc,
                       .files_done_proc = check_filesdoneproc,
                       .dir_enter_proc = enter},
                      walk)) {
    fatal("correct the above errors first!");
  }
}

}  // namespace

// Both commands share this switch; `letters` decides which options each one accepts. -l and -R are
// handled through `local`, and a zero from `next` ends the options.
TagOptions parse_tag_options(const Arguments& args, const char* letters,
                             std::string_view usage_text, std::size_t least_names) {
  TagOptions options;
  CommandOptions parser(args, letters, usage_text);
  while (const int letter = parser.next(options.local)) {
    switch (letter) {
      case 'd': options.delete_flag = true; break;
      case 'b': options.branch_mode = true; break;
      case 'F': options.force_tag_move = true; break;
      case 'c': options.check_uptodate = true; break;
      case 'a': options.attic_too = true; break;
      case 'n': options.run_module_prog = false; break;
      case 'r': options.source.tag = parser.value(); break;
      case 'D': options.source.date = Make_Date(parser.value()); break;
      case 'f': options.source.force_tag_match = false; break;
      // Reached by q and Q, which the callers list among their letters so that the user gets a
      // specific message rather than the usage text.
      default: refuse_quiet_option();
    }
  }
  const Arguments operands = parser.operands();
  // One operand is the tag itself. With `least_names` 1, as for rtag, a tag alone is too few; with
  // 0 it is enough. `front()` below depends on this check.
  if (operands.size() < 1 + least_names) usage(usage_text);
  options.symtag = operands.front();
  options.names.assign(operands.begin() + 1, operands.end());

  if (options.source.tag && options.source.date) fatal("-r and -D options are mutually exclusive");
  // Only a warning: `branch_mode` stays set, and `send_tag_options` would still send it.
  if (options.delete_flag && options.branch_mode) error("warning: -b ignored with -d options");
  RCS_check_tag(options.symtag);
  refuse_reserved_tag(options.symtag, options.delete_flag);
  return options;
}

void refuse_reserved_tag(const std::string& tag, bool deleting) {
  if (is_reserved_tag(tag)) {
    fatal("Attempt to %s reserved tag name %s", deleting ? "delete" : "add", tag.c_str());
  }
}

// Two options are true by default and are sent when they have been turned off: -f for
// `force_tag_match` and -n for `run_module_prog`. The tag goes last, because the callers append
// their files or modules after it as further operands.
void send_tag_options(Client& client, const TagOptions& options) {
  client.send_flag(!options.source.force_tag_match, "-f");
  client.send_flag(options.local, "-l");
  client.send_flag(options.delete_flag, "-d");
  client.send_flag(options.check_uptodate, "-c");
  client.send_flag(options.branch_mode, "-b");
  client.send_flag(options.force_tag_move, "-F");
  client.send_flag(!options.run_module_prog, "-n");
  client.send_flag(options.attic_too, "-a");
  client.option_with_arg("-r", options.source.tag);
  client.client_senddate(options.source.date);
  client.send_arg(options.symtag);
}

// The walk is taken by value because its lock is changed for each pass; a lock chosen by the
// caller is overwritten.
int tag_files(const TagOptions& options, WalkOptions walk, const TagCallbacks& callbacks) {
  walk.lock = WalkLock::read;
  // Does not return after an error, so reaching the next line means that every check has passed.
  check_tagging(options, walk, callbacks);

  const auto enter = [&](const Subdirectory& directory) {
    if (callbacks.skips && callbacks.skips(directory)) {
      announce("Ignoring")(directory);
      return DirectoryAction::skip_all;
    }
    return announce(options.delete_flag ? "Untagging" : "Tagging")(directory);
  };
  walk.lock = WalkLock::write;
  return start_recursion({.file_proc = callbacks.tag_file, .dir_enter_proc = enter}, walk);
}

// Answers what the source options select in this file, or nothing. Both passes call it, so it must
// not change the file.
MaybeString selected_revision(const file_context& file, const TagOptions& options) {
  if (!file.rcs) return std::nullopt;
  rcsnode& rcs = *file.rcs;
  const RevisionQuery& source = options.source;
  if (source.tag == "BASE") {
    // BASE is not looked up among the file's tags: it stands for the version in the working entry.
    // If there is none, the head is used under -f, and nothing otherwise.
    const MaybeString base = Version_TS(file, {}).entry_version;
    return base || source.force_tag_match ? base : RCS_head(rcs);
  }
  MaybeString revision = RCS_getversion(rcs, source);
  if (revision && source.tag && starts_with_digit(*source.tag) && options.binds_branch_numbers &&
      !options.branch_mode) {
    // Only a branch that the file has; a number that names nothing leaves -f's head.
    const std::string number(trim_right(*source.tag, "."));
    // An even number of dots marks a branch: 1.4.2 has two and is returned itself, while 1.4 has
    // one and keeps the revision found above. A trailing dot is trimmed first, so `1.4.2.` counts
    // the same.
    if (numdots(number) % 2 == 0 && RCS_getbranch(rcs, number)) return number;
  }
  return revision;
}

// Holds only when no source is named: with -r or -D, a file in the Attic is judged by whether the
// source selects a revision in it.
bool removed_file_loses_tag(const file_context& file, const TagOptions& options) {
  return options.attic_too && !options.names_source() && file.rcs && file.rcs->in_attic;
}

MaybeString tag_to_clear(rcsnode& rcs, const TagOptions& options) {
  // With -r, only files that have the source tag too may lose `symtag`; the others are left alone.
  if (options.source.tag && !RCS_gettag(rcs, *options.source.tag)) return std::nullopt;
  if (!RCS_gettag(rcs, options.symtag)) return std::nullopt;
  // The number is what the filters are told for a cleared file.
  return translate_symtag(rcs, options.symtag);
}

// The file must have its RCS file. A value is what the tag should be set to; nothing means that
// the tag is to be left as it is.
MaybeString choose_binding(const file_context& file, const std::string& revision,
                           const TagOptions& options) {
  rcsnode& rcs = *file.rcs;
  const std::string binding = options.branch_mode ? RCS_magicrev(rcs, revision) : revision;
  const MaybeString tagged = RCS_gettag(rcs, options.symtag);
  if (!tagged) return binding;
  // Tested before -F, so that forcing a tag from 1.3 to 1.3 causes no rewrite and no message.
  // Under -b it does not apply, and an existing tag either moves or gets the warning below.
  if (holds_already(rcs, binding, options)) return std::nullopt;
  if (options.force_tag_move) return binding;

  // Needed just for the wording. A tag at 1.2 with 1.4 selected reads `already exists on version
  // 1.2 : NOT MOVING tag to version 1.4`.
  const bool to_branch = options.branch_mode || RCS_isbranch(&rcs, binding);
  print("W %s : %s already exists on %s %s : NOT MOVING tag to %s %s\n", file.fullname.c_str(),
        options.symtag.c_str(), RCS_nodeisbranch(rcs, options.symtag) ? "branch" : "version",
        tagged->c_str(), to_branch ? "branch" : "version", binding.c_str());
  return std::nullopt;
}

}  // namespace zeb
