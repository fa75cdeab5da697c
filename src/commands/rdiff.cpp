// rdiff: a patch between two releases, straight from the repository.
#include "base/dates.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/output.h"
#include "base/settings.h"
#include "commands/commands.h"
#include "commands/comparison.h"
#include "commands/shared.h"
#include "platform/paths.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "repository/root.h"
#include "workdir/modules.h"
#include "workdir/walker.h"

namespace zeb {
namespace {

constexpr std::string_view patch_usage =
    "Usage: %s %s [-flR] [-c|-u] [-s|-t] [-V %d]\n"
    "    -r rev|-D date [-r rev2 | -D date2] modules...\n"
    "\t-f\tForce a head revision match if tag/date not found.\n"
    "\t-l\tLocal directory only, not recursive\n"
    "\t-R\tProcess directories recursively.\n"
    "\t-c\tContext diffs (default)\n"
    "\t-u\tUnidiff format.\n"
    "\t-s\tShort patch - one liner per file.\n"
    "\t-t\tTop two diffs - last change made to the file.\n"
    "\t-D date\tDate.\n"
    "\t-r rev\tRevision - symbolic or numeric.\n"
    "\t-V vers\tUse RCS Version \"vers\" for keyword expansion.\n";

struct PatchOptions {
  bool local = false;
  bool force_tag_match = true;
  bool patch_short = false;
  bool toptwo_diffs = false;
  bool unidiff = false;
  std::string keyword_option = {};
  Sides sides = {};
  Arguments modules = {};
};

void check_patch_options(const PatchOptions& options) {
  const auto& [first, second] = options.sides;
  if (options.modules.empty()) usage(patch_usage);
  if (options.toptwo_diffs) {
    if (options.patch_short) fatal("-t and -s options are mutually exclusive");
    if (first.given()) fatal("must not specify revisions/dates with -t option!");
  } else if (!first.given()) {
    fatal("must specify at least one revision/date!");
  }
  if (first.date && second.date && RCS_datecmp(*first.date, *second.date) >= 0) {
    fatal("second date must come after first date!");
  }
}

PatchOptions parse_patch_options(const Arguments& args) {
  PatchOptions options;
  CommandOptions parser(args, "+V:k:cuftsQqlRD:r:", patch_usage);
  while (const int letter = parser.next(options.local)) {
    if (letter == 'q' || letter == 'Q') refuse_quiet_option();
    if (letter == 'V') fatal("the -V option is obsolete and should not be used");
    if (letter == 'u' || letter == 'c') options.unidiff = letter == 'u';
    if (letter == 'f') options.force_tag_match = false;
    if (letter == 's') options.patch_short = true;
    if (letter == 't') options.toptwo_diffs = true;
    if (letter == 'k') options.keyword_option = RCS_check_kflag(parser.value());
    if (letter == 'r' || letter == 'D') options.sides.add(letter, parser.value());
  }
  options.modules = parser.operands();
  check_patch_options(options);
  return options;
}

int request_patch(const PatchOptions& options) {
  Client client = Client::start_server();
  client.send_flag(options.local, "-l");
  client.send_flag(!options.force_tag_match, "-f");
  client.send_flag(options.toptwo_diffs, "-t");
  client.send_flag(options.patch_short, "-s");
  client.send_flag(options.unidiff, "-u");
  options.sides.send(client);
  client.send_flag(!options.keyword_option.empty(), options.keyword_option);
  for (const std::string& module : options.modules) client.send_arg(module);
  return client.finish("rdiff");
}

/// The revisions of a file in the two releases; absent for a release that lacks the file.
struct Change {
  MaybeString from;
  MaybeString to;
};

std::string rcs_name(const file_context& file) { return file.file + rcs_suffix; }

MaybeString live_revision(rcsnode& rcs, const Side& side, const PatchOptions& options) {
  MaybeString revision = RCS_getversion(
      rcs, {.tag = side.tag, .date = side.date, .force_tag_match = options.force_tag_match});
  if (revision && RCS_isdead(rcs, *revision)) revision.reset();
  return revision;
}

/// The revision that was current a second before `revision` was made.
MaybeString predecessor(const file_context& file, const std::string& revision,
                        const PatchOptions& options) {
  if (const auto before = RCS_getrevtime(*file.rcs, revision, 1)) {
    return live_revision(*file.rcs, {.date = date_from_time_t(*before)}, options);
  }
  if (!settings().really_quiet) {
    error("cannot find date in rcs file %s revision %s", rcs_name(file).c_str(), revision.c_str());
  }
  return std::nullopt;
}

void print_summary(const file_context& file, const Change& change, const Side& second) {
  const char* name = file.fullname.c_str();
  if (!change.from) {
    print("File %s is new; current revision %s\n", name, change.to->c_str());
  } else if (change.to) {
    print("File %s changed from revision %s to %s\n", name, change.from->c_str(),
          change.to->c_str());
  } else {
    const std::string release = second.tag    ? "release tag " + *second.tag
                                : second.date ? "release date " + *second.date
                                              : "current release";
    print("File %s is removed; not included in %s\n", name, release.c_str());
  }
}

/// Without a revision, the text of a file that does not exist.
std::optional<ComparedText> release_text(const file_context& file, const CheckoutRequest& request,
                                         const std::string& name) {
  if (!request.rev) return ComparedText{.name = name};
  auto text = revision_text(*file.rcs, request, name);
  if (!text) {
    error("cannot check out revision %s of %s", request.rev->c_str(), rcs_name(file).c_str());
  }
  return text;
}

int print_patch(const file_context& file, const Change& change, const PatchOptions& options) {
  const auto& [first, second] = options.sides;
  const std::string label = change.from ? concat(file.fullname, ":", *change.from) : null_device();
  const auto from = release_text(
      file, {.rev = change.from, .tag = first.tag, .options = options.keyword_option}, label);
  if (!from) return 1;
  // `patch` takes the name of the file to change from the second header line.
  const auto to =
      release_text(file, {.rev = change.to, .tag = second.tag, .options = options.keyword_option},
                   file.fullname);
  if (!to) return 1;

  const char* style = options.unidiff ? "-u" : "-c";
  StringSink differences;
  const int result = diff_texts({style}, from->borrow(), to->borrow(), differences);
  if (result == diff_same) return 0;
  if (result == diff_trouble) {
    error("diff failed for %s", file.fullname.c_str());
    return 1;
  }
  print("Index: %s\n", file.fullname.c_str());
  // Of binary files the engine says only that they differ, which would make no patch.
  if (!differences.text().starts_with(options.unidiff ? "--- " : "*** ")) {
    error("failed to read diff file header %s for %s: end of file", file.fullname.c_str(),
          rcs_name(file).c_str());
    return 1;
  }
  print("diff %s %s %s:%s\n", style, label.c_str(), file.fullname.c_str(),
        c_str(change.to, "removed"));
  zeb_output(differences.text());
  return 0;
}

int patch_fileproc(const file_context& file, const PatchOptions& options) {
  if (!file.rcs) return 1;
  const auto& [first, second] = options.sides;
  Change change;
  // What lies in the Attic is no part of the current release.
  if (second.given() || !file.rcs->in_attic) change.to = live_revision(*file.rcs, second, options);
  if (options.toptwo_diffs) {
    if (change.to) change.from = predecessor(file, *change.to, options);
    if (!change.from) return 1;
  } else {
    change.from = live_revision(*file.rcs, first, options);
  }

  if (change.from == change.to) return 0;
  if (!options.patch_short) return print_patch(file, change, options);
  print_summary(file, change, second);
  return 0;
}

int patch_proc(const ModulePart& part, const PatchOptions& options, bool& tags_checked) {
  if (!enter_repository(part)) return 1;
  if (!std::exchange(tags_checked, true)) {
    options.sides.check_tags({.names = part.files, .local = options.local, .repository = "."});
  }
  return start_recursion(
      {.file_proc = [&](file_context& file) { return patch_fileproc(file, options); },
       .dir_enter_proc = announce("Diffing")},
      repository_walk(part, options.local, /*attic=*/options.force_tag_match));
}

}  // namespace

int patch(const Arguments& args) {
  const PatchOptions options = parse_patch_options(args);
  if (root().is_remote()) return request_patch(options);

  bool tags_checked = false;
  const ModuleRequest request{.type = ModuleType::patch, .proc = [&](const ModulePart& part) {
                                return patch_proc(part, options, tags_checked);
                              }};
  Modules modules = Modules::open_module();
  int errors = 0;
  for (const std::string& name : options.modules) errors += modules.do_module(name, request);
  return errors;
}

}  // namespace zeb
