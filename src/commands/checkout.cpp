// zeb checkout and zeb export: a copy of some modules, with or without `ZEB` directories.

#include "base/messages.h"
#include "base/options.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/checkout_target.h"
#include "commands/commands.h"
#include "commands/shared.h"
#include "commands/update.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/history.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"
#include "workdir/modules.h"

namespace zeb {
namespace {

constexpr std::string_view checkout_usage =
    "Usage:\n  %s %s [-ANPRcflnps] [-r rev | -D date] [-d dir]\n"
    "    [-j rev1] [-j rev2] [-k kopt] modules...\n"
    "\t-A\tReset any sticky tags/date/kopts.\n"
    "\t-N\tDon't shorten module paths if -d specified.\n"
    "\t-P\tPrune empty directories.\n"
    "\t-R\tProcess directories recursively.\n"
    "\t-c\t\"cat\" the module database.\n"
    "\t-f\tForce a head revision match if tag/date not found.\n"
    "\t-l\tLocal directory only, not recursive\n"
    "\t-n\tDo not run module program (if any).\n"
    "\t-p\tCheck out files to standard output (avoids stickiness).\n"
    "\t-s\tLike -c, but include module status.\n"
    "\t-r rev\tCheck out revision or tag. (implies -P) (is sticky)\n"
    "\t-D date\tCheck out revisions as of date. (implies -P) (is sticky)\n"
    "\t-d dir\tCheck out into dir instead of module name.\n"
    "\t-k kopt\tUse RCS kopt -k option on checkout.\n"
    "\t-j rev\tMerge in changes made between current revision and rev.\n";

constexpr std::string_view export_usage =
    "Usage: %s %s [-NRfln] [-r rev | -D date] [-d dir] [-k kopt] module...\n"
    "\t-N\tDon't shorten module paths if -d specified.\n"
    "\t-f\tForce a head revision match if tag/date not found.\n"
    "\t-l\tLocal directory only, not recursive\n"
    "\t-R\tProcess directories recursively (default).\n"
    "\t-n\tDo not run module program (if any).\n"
    "\t-r rev\tExport revision or tag.\n"
    "\t-D date\tExport revisions as of date.\n"
    "\t-d dir\tExport into dir instead of module name.\n"
    "\t-k kopt\tUse RCS kopt -k option on checkout.\n";

// What the command line asks for, for both checkout and export. `update` is handed on to
// `do_update` for each part of a module, and the other fields steer how modules are found and
// where they go.
struct CheckoutOptions {
  Arguments modules = {};
  UpdateOptions update = {};
  MaybeString where = {};
  bool shorten = true;  ///< `where` takes the place of the module's own directory.
  bool run_programs = true;
  bool cat = false;
  bool status = false;

  // Either flag turns the command into a listing of the module database, which takes no modules
  // and makes no working files.
  bool lists_modules() const { return cat || status; }
};

CheckoutOptions parse_checkout_options(const Arguments& args) {
  const bool exporting = settings().command_name == "export";
  // Export has no -A, -P, -c, -j, -p or -s, so the fields behind them keep their initial values
  // there, apart from `prune_dirs`, which is also set below.
  CommandOptions parser(args, exporting ? "+Nnk:d:flRQqr:D:" : "+ANnk:d:flRpQqcsr:D:j:P",
                        exporting ? export_usage : checkout_usage);
  CheckoutOptions options{.update = {.build_dirs = true, .exporting = exporting}};
  UpdateOptions& update = options.update;
  while (const int letter = parser.next(update.local)) {
    switch (letter) {
      case 'c': options.cat = true; break;
      case 'd': options.where = parser.value(); break;
      case 'N': options.shorten = false; break;
      case 'n': options.run_programs = false; break;
      case 's': options.status = true; break;
      // The remaining letters mean the same as for update, and are read by the code shared with
      // it.
      default: read_update_option(letter, parser.value(), update);
    }
  }
  options.modules = parser.operands();
  // These three adjustments wait until all options are read, so that their order on the command
  // line does not matter. Without -d there is no directory that could replace the module's own.
  if (!options.where) options.shorten = false;
  if (update.pipeout) options.run_programs = false;
  // A tag or date can leave directories without any files. Export must have one of the two, so it
  // prunes on every run that gets past the checks.
  if (update.selection.tag || update.selection.date) update.prune_dirs = true;
  return options;
}

std::string current_directory() {
  MaybeString current = xgetwd();
  if (!current) fatal(errno, "could not get working directory");
  return std::move(*current);
}

/// Where a directory would lie once made: its links resolved as far as it exists.
std::string destination(std::string path) {
  // Moves trailing components into `rest` until `path` is a directory or has no parent part left.
  // If `/work` exists and links to `/disk/work`, then `/work/a/b` leaves `a/b` in `rest`, and the
  // result is `/disk/work/a/b`.
  std::string rest;
  while (!isdir(path) && !directory_part(path).empty()) {
    rest = join_path(last_component(path), rest);
    path = directory_part(path);
  }
  std::string where = real_path(path).value_or(path);
  // The components in `rest` do not exist yet, so none of them can be a link, and `..` may simply
  // drop the component before it.
  for (const std::string& component : path_components(rest)) {
    where = component == ".." ? directory_part(where) : join_path(where, component);
  }
  return where;
}

/// Whether working files in this directory would land among the repository's own files.
bool lies_in_repository(const std::string& directory) {
  const std::string& top = root().directory;
  const std::string place = destination(directory);
  // Compares the paths as written and also with links resolved on both sides, since a link in
  // either one could hide that they meet.
  return path_below(directory, top) || path_below(place, real_path(top).value_or(top));
}

void refuse_repository() { fatal("Cannot check out files into the repository itself"); }

// Runs before the choice between a local and a remote repository, so a bad command line ends here
// without a server being started or a directory made.
void check_checkout_options(const CheckoutOptions& options) {
  if (options.lists_modules() && !options.modules.empty()) {
    fatal("-c and -s must not get any arguments");
  }
  if (!options.lists_modules() && options.modules.empty()) {
    fatal("must specify at least one module or directory");
  }
  // With -p nothing is written to a working directory, so there is nothing for -d to name.
  if (options.where && options.update.pipeout) fatal("-d and -p are mutually exclusive");
  // The directory that -d makes is recorded by name in its parent, and an update there would
  // pass it by. The directories on the way to it are only entered, but none may be zeb's own.
  const std::string where = strip_trailing_slashes(options.where.value_or(""));
  const char* objection = admin_dir_objection(where);
  // Asked only if the first check had no objection, so that its reason is the one reported.
  if (!objection) objection = made_directory_objection(where, !options.update.exporting);
  if (objection) fatal("cannot check out into `%s': %s", where.c_str(), objection);
  // An export keeps no `ZEB` directories to tell later what was taken, so it has to name its
  // selection. A tag such as `1.4` is refused for its leading digit, even beside a date, while
  // `REL` passes.
  if (options.update.exporting) {
    const Selection& selection = options.update.selection;
    if (!selection.tag && !selection.date) fatal("must specify a tag or date");
    if (selection.tag && starts_with_digit(*selection.tag)) {
      fatal("tag `%s' must be a symbolic tag", selection.tag->c_str());
    }
  }
  if (lies_in_repository(current_directory())) refuse_repository();
}

// Rebuilds the command line from the parsed options, so that the server comes to the same
// settings.
void send_checkout_options(Client& client, const CheckoutOptions& options) {
  const UpdateOptions& update = options.update;
  const Selection& selection = update.selection;
  client.send_flag(!options.run_programs, "-n");
  client.send_flag(update.local, "-l");
  client.send_flag(update.pipeout, "-p");
  client.send_flag(!selection.force_tag_match, "-f");
  client.send_flag(update.aflag, "-A");
  client.send_flag(!options.shorten, "-N");
  // Export does not know -P, and the server derives the pruning from the tag or date that is sent
  // below.
  client.send_flag(update.prune_dirs && !update.exporting, "-P");
  client.send_flag(options.cat, "-c");
  client.option_with_arg("-d", options.where);
  client.send_flag(options.status, "-s");
  // The field holds the whole option, such as `-kb`, so it is sent as the flag itself.
  client.send_flag(!selection.options.empty(), selection.options);
  client.option_with_arg("-r", selection.tag);
  client.client_senddate(selection.date);
  for (const std::string& join : update.joins) client.option_with_arg("-j", join);
}

int request_checkout(const CheckoutOptions& options) {
  const UpdateOptions& update = options.update;
  Client client = Client::start_server(update.ignored, update.wrappers);
  // The directory given with -d may lie outside the current one, so the client has to be told to
  // accept it.
  if (options.where) client.allow_path(*options.where);
  // Expansion asks the server which directories the modules stand for. It is of use only if
  // working files are to be made, and needs a server that knows the request.
  const bool expand =
      !options.lists_modules() && !update.pipeout && client.supported_request("expand-modules");
  // Comes before the options are sent, and its answer is used by `client_send_expansions` further
  // down.
  if (expand) client.client_expand_modules(options.modules);
  send_checkout_options(client, options);
  // Set for export too, although -P was not sent for it: the empty directories to be removed are
  // on this side.
  if (update.prune_dirs) client.client_prune_dirs();
  if (expand) {
    client.client_send_expansions(update.local, options.where);
  } else {
    for (const std::string& module : options.modules) client.send_arg(module);
    client.client_nonexpanded_setup();
  }
  return client.finish(update.exporting ? "export" : "co");
}

/// Gives an entry to each file that is asked for by name and is not here, so that the walk
/// fetches it. A removal that has yet to be committed stays.
void register_named_files(const ModulePart& part, const Selection& selection) {
  // Opens the entries of the current directory, so `enter_target` must have succeeded first. They
  // are closed again before `do_update` starts its walk.
  Entries entries = Entries::Entries_Open();
  for (const std::string& name : part.files) {
    // A name with a directory in it, such as `sub/a.c`, differs from its last component and has no
    // place among the entries of this directory.
    if (name != last_component(name)) continue;
    const vers_ts version = Version_TS({.file = name,
                                        .fullname = name,
                                        .repository = part.repository,
                                        .entries = &entries,
                                        .rcs = RCS_parse(name, part.repository)},
                                       selection);
    if (version.file_stamp || version.is_removed()) continue;
    // If the selection finds no revision, the entry gets version `0`.
    entries.Register(version.make_entry(name, version.revision.value_or("0"), initial_stamp(name)));
  }
  entries.Entries_Close();
}

void record_history(const UpdateOptions& options, const ModulePart& part,
                    const std::string& target) {
  // Only the export of a whole directory tree is recorded, not one of single files or of one
  // level.
  if (options.exporting && (part.local || !part.files.empty())) return;
  const auto& [mode, tag, date, force] = options.selection;
  // A checkout with both records `tag:date`. Otherwise the tag is recorded, or the date if there
  // is no tag, so an export with both shows only its tag.
  const bool both = tag && date && !options.exporting;
  HistoryLog().history_write({.type = options.exporting ? 'E' : 'O',
                              .update_dir = target,
                              .revisions = both ? *tag + ":" + *date : c_str(tag, c_str(date)),
                              .name = target,
                              .repository = part.repository});
}

// Checks and enters the target of one part of a module, then updates there. It returns an error
// count, and an objection to one part does not end the command. `options` is a copy because the
// names and the depth are replaced for each part.
int checkout_proc(const ModulePart& part, UpdateOptions options,
                  const ExcludedDirectories& excluded) {
  const std::string target = checkout_target(part);
  // The current directory passed, but -d may lead elsewhere.
  const std::string place = isabsolute(target) ? target : join_path(current_directory(), target);
  // The check at the start covered only the directory the command was run in. With -p no files are
  // made, so the place does not matter.
  if (!options.pipeout && lies_in_repository(place)) refuse_repository();
  // Its `ZEB/Repository` would name another directory.
  const std::string below_root = Short_Repository(part.repository);
  const char* objection = options.pipeout ? nullptr : repository_path_objection(below_root);
  if (objection) {
    error("cannot check out `%s': %s", below_root.c_str(), objection);
    error("ignoring module %s", part.module.c_str());
    return 1;
  }
  // Output to standard output is read straight from the repository directory, with no entries
  // registered and no history written.
  if (options.pipeout) {
    if (!enter_repository(part)) return 1;
  } else if (settings().noexec && !isdir(join_path(target, admin_dir))) {
    // In a dry run a directory that is not yet a working copy cannot be made, so there is nothing
    // to update. It is only tested whether it could be entered. One that already has its `ZEB`
    // goes on to the branch below.
    if (!could_enter_target(target, part, options)) {
      error("ignoring module %s", part.module.c_str());
      return 1;
    }
    error("New directory `%s' -- ignored", target.c_str());
    return 0;
  } else if (enter_target(target, part, options)) {
    // Must come before `do_update`, whose walk finds these files by their entries.
    if (!part.files.empty()) register_named_files(part, options.selection);
    record_history(options, part, target);
  } else {
    error("ignoring module %s", part.module.c_str());
    return 1;
  }
  options.names = part.files;
  // The module's part decides the depth here. The -l of the command line went into the request as
  // `local`.
  options.local = part.local;
  return do_update(options,
                   {.working_copy = !options.pipeout, .update_dir = target, .excluded = excluded});
}

int checkout_modules(const CheckoutOptions& options) {
  const UpdateOptions& update = options.update;
  Modules modules = Modules::open_module();
  // Shared by all parts of all modules, so the tags are checked once per command. A part whose
  // repository is not a directory leaves it unset: if the first of three parts is such a one, the
  // second is checked and the third is not.
  bool tags_validated = false;
  const auto proc = [&](const ModulePart& part) {
    // Before any directory is made, or a mistyped tag would stick to it.
    if (isdir(part.repository) && !std::exchange(tags_validated, true)) {
      check_update_tags(
          update, {.names = part.files, .aflag = update.aflag, .repository = part.repository});
    }
    return checkout_proc(part, update, modules.excluded());
  };
  // With `-d out a b`, shortening would put both modules straight into `out`, so it applies only
  // if a single module is named.
  const ModuleRequest request{
      .type = update.exporting ? ModuleType::exported : ModuleType::checkout,
      .proc = proc,
      .where = options.where,
      .shorten = options.shorten && options.modules.size() == 1,
      .local = update.local,
      .run_programs = options.run_programs};
  int errors = 0;
  // A module that fails only adds to the count, and the next one still gets its turn.
  for (const std::string& name : options.modules) errors += modules.do_module(name, request);
  return errors;
}

}  // namespace

int checkout(const Arguments& args) {
  const CheckoutOptions options = parse_checkout_options(args);
  check_checkout_options(options);
  // Tested before the listing, so -c and -s for a remote repository are answered by the server as
  // well.
  if (root().is_remote()) return request_checkout(options);
  if (!options.lists_modules()) return checkout_modules(options);
  // If both -c and -s are given, -s decides.
  cat_module(options.status ? ModuleListing::with_status : ModuleListing::plain);
  return 0;
}

}  // namespace zeb
