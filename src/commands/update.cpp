// zeb update: brings the working copy in line with the repository.

#include "commands/update.h"

#include "base/getdate.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/output.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/commands.h"
#include "commands/shared.h"
#include "commands/update_backup.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "rcs/keywords.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

constexpr std::string_view update_usage =
    "Usage: %s %s [-APdflRp] [-k kopt] [-r rev|-D date] [-j rev]\n"
    "    [-I ign] [-W spec] [files...]\n"
    "\t-A\tReset any sticky tags/date/kopts.\n"
    "\t-P\tPrune empty directories.\n"
    "\t-d\tBuild directories, like checkout does.\n"
    "\t-f\tForce a head revision match if tag/date not found.\n"
    "\t-l\tLocal directory only, no recursion.\n"
    "\t-R\tProcess directories recursively.\n"
    "\t-p\tSend updates to standard output (avoids stickiness).\n"
    "\t-k kopt\tUse RCS kopt -k option on checkout.\n"
    "\t-r rev\tUpdate using specified revision/tag (is sticky).\n"
    "\t-D date\tSet date to update from (is sticky).\n"
    "\t-j rev\tMerge in changes made between current revision and rev.\n"
    "\t-I ign\tMore files to ignore (! to reset).\n"
    "\t-W spec\tWrappers specification line.\n";

// Only the letters that belong to update itself are handled here; the rest go to
// read_update_option(). No case in either switch takes -l or -R: parser.next() is handed
// options.local for them.
UpdateOptions parse_update_options(const Arguments& args) {
  CommandOptions parser(args, "+ApPflRQqduk:r:D:j:I:W:", update_usage);
  UpdateOptions options;
  while (const int letter = parser.next(options.local)) {
    switch (letter) {
      case 'd': options.build_dirs = true; break;
      case 'I': options.ignored.ign_add(parser.value()); break;
      case 'W': options.wrappers.wrap_add(parser.value(), "-W"); break;
      default:
        // A letter that the shared reader does not know either ends in the usage text.
        if (!read_update_option(letter, parser.value(), options)) usage(update_usage);
    }
  }
  options.names = parser.operands();
  return options;
}

// Sends what the first request and a refetch have in common. The -u flag is left to
// request_update(), so that a refetch goes out without it and gets whole files instead of patches.
Client start_update_request(const UpdateOptions& options) {
  Client client = Client::start_server(options.ignored, options.wrappers);
  const Selection& selection = options.selection;
  client.send_flag(options.local, "-l");
  client.send_flag(options.build_dirs, "-d");
  client.send_flag(options.pipeout, "-p");
  // Stored the other way round: -f clears force_tag_match, so the flag is sent when the member is
  // false.
  client.send_flag(!selection.force_tag_match, "-f");
  client.send_flag(options.aflag, "-A");
  client.send_flag(options.prune_dirs, "-P");
  if (options.prune_dirs) client.client_prune_dirs();
  client.option_with_arg("-r", selection.tag);
  // The keyword mode is kept with its dash, as in "-kb", and thus is its own flag.
  client.send_flag(!selection.options.empty(), selection.options);
  client.client_senddate(selection.date);
  for (const std::string& join : options.joins) client.option_with_arg("-j", join);
  client.wrap_send();
  return client;
}

// Comes last on a connection, after every option: it sends the names, then the state of the files,
// and finish() then asks for the command itself.
int finish_update_request(Client& client, const Arguments& names, const UpdateOptions& options) {
  client.send_file_names(names);
  client.send_files(
      names, {.local = options.local, .aflag = options.aflag, .dirs_wanted = options.build_dirs});
  return client.finish("update");
}

/// The patch may have failed because of an edit that the time stamp does not show.
void back_up_unpatchable(const std::string& path) {
  // A file that is gone has nothing to save.
  if (!isfile(path)) return;
  const std::string directory = directory_part(path);
  const std::string file = last_component(path);
  // Backups and entries belong to the file's own directory. For "src/main.c" this enters "src",
  // where an entry at 1.4 gives the backup ".#main.c.1.4"; a bare "main.c" has an empty directory
  // part and stays in ".". The object must live to the end of the function, as the next path is
  // again relative to the starting directory.
  const saved_dir start(directory.empty() ? "." : directory);
  const Entries entries = Entries::Entries_Open();
  const Entnode* entry = entries.find(file);
  // Without an entry there is no version to name, so "0" stands in for it.
  back_up_for_replacement(file, entry ? entry->version : "0");
}

/// Asks for the whole of each file, in a connection of its own.
int refetch(const Arguments& unpatchable, const UpdateOptions& options) {
  Client client = start_update_request(options);
  print("%s client: refetching unpatchable files\n", settings().program_name.c_str());
  // The backups must be made before the request is finished, since the answer replaces these
  // files.
  for (const std::string& path : unpatchable) back_up_unpatchable(path);
  // Must precede finish_update_request(), which sends the state of the files.
  client.report_as_lost(unpatchable);
  const int status = finish_update_request(client, unpatchable, options);
  for (const std::string& path : client.failed_patches()) {
    error("could not refetch %s", path.c_str());
  }
  // There is no third attempt: a file that fails here as well makes the result 1, whatever the
  // status was.
  return client.failed_patches().empty() ? status : 1;
}

int request_update(const UpdateOptions& options) {
  Client client = start_update_request(options);
  client.send_flag(client.supported_request("update-patches"), "-u");
  const int status = finish_update_request(client, options.names, options);
  if (client.failed_patches().empty()) return status;
  // The status of the first request gives way to that of the refetch, because failed patches may
  // be mended by now. What else went wrong the first time still counts through failure_exit(): a
  // clean refetch, 0, then yields 1.
  return refetch(client.failed_patches(), options) + (client.failure_exit() ? 1 : 0);
}

}  // namespace

bool read_update_option(int letter, const std::string& value, UpdateOptions& options) {
  switch (letter) {
    case 'A': options.aflag = true; break;
    case 'D': options.selection.date = Make_Date(value); break;
    case 'f': options.selection.force_tag_match = false; break;
    case 'j':
      // Checked before the push, so there are never more than two. parse_join() relies on that
      // when it takes the first and the last.
      if (options.joins.size() == 2) fatal("only two -j options can be specified");
      options.joins.push_back(value);
      break;
    case 'k': options.selection.options = RCS_check_kflag(value); break;
    case 'P': options.prune_dirs = true; break;
    // Also sets the global noexec, so code that knows nothing of these options leaves the disk
    // alone too.
    case 'p': options.pipeout = settings().noexec = true; break;
    case 'Q':
    // No break follows, so this call must not return: control would run into the next case and
    // store the value as a tag.
    case 'q': refuse_quiet_option();
    case 'r': options.selection.tag = value; break;
    default: return false;
  }
  return true;
}

void check_update_tags(const UpdateOptions& options, const TagScope& scope) {
  // A value of -r is a plain tag, while one of -j is still raw text that may carry a date after a
  // colon; hence the two different checks.
  if (options.selection.tag) tag_check_valid(*options.selection.tag, scope);
  for (const std::string& join : options.joins) tag_check_valid_join(join, scope);
}

int update(const Arguments& args) {
  const UpdateOptions options = parse_update_options(args);
  if (root().is_remote()) return request_update(options);
  // Comes before do_update(), so that a mistyped tag ends the command while every file is still
  // untouched. A remote root has returned above and does not get here.
  check_update_tags(options,
                    {.names = options.names, .local = options.local, .aflag = options.aflag});
  // Only a working directory can take a tag as a whole; this is fatal in any other.
  if (options.names.empty() && !options.pipeout && options.changes_sticky()) Name_Repository();
  return do_update(options);
}

}  // namespace zeb
