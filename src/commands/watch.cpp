// watch, watchers and editors.
#include "commands/watch.h"

#include "base/messages.h"
#include "base/options.h"
#include "base/output.h"
#include "client/client.h"
#include "commands/commands.h"
#include "repository/root.h"
#include "workdir/walker.h"

namespace zeb {
namespace {

constexpr std::string_view watch_usage =
    "Usage: %s %s [on|off|add|remove] [-lR] [-a action] [files...]\n"
    "on/off: turn on/off read-only checkouts of files\n"
    "add/remove: add or remove notification on actions\n"
    "-l (on/off/add/remove): Local directory only, not recursive\n"
    "-R (on/off/add/remove): Process directories recursively\n"
    "-a (add/remove): Specify what actions, one of\n"
    "    edit,unedit,commit,all,none\n";

constexpr std::string_view listing_usage =
    "Usage: %s %s [-lR] [files...]\n"
    "\t-l\tProcess this directory only (not recursive).\n"
    "\t-R\tProcess directories recursively.\n";

// Stands for the word `all`, and for a command without -a.
constexpr WatchActions all_actions = {.edit = true, .unedit = true, .commit = true};

/// Returns false for a word that names no action.
bool choose_action(WatchActions& actions, std::string_view word) {
  // Single actions add up over repeated options: `-a edit -a commit` sets both and leaves `unedit`
  // as it was.
  if (word == "edit") {
    actions.edit = true;
  } else if (word == "unedit") {
    actions.unedit = true;
  } else if (word == "commit") {
    actions.commit = true;
  } else if (word == "all") {
    actions = all_actions;
  } else if (word == "none") {
    // Clears only what came before, so `-a none -a edit` leaves `edit`, while `-a edit -a none`
    // leaves nothing.
    actions = {};
  } else {
    return false;
  }
  return true;
}

// Turns the actions back into words that `choose_action` accepts. A full set gives the three
// single words, not `all`.
Arguments action_words(const WatchActions& actions) {
  Arguments words;
  if (actions.edit) words.emplace_back("edit");
  if (actions.unedit) words.emplace_back("unedit");
  if (actions.commit) words.emplace_back("commit");
  // An empty set must be spelled out. With no -a at all, `parse_watch_options` would take the
  // request to mean all actions.
  if (words.empty()) words.emplace_back("none");
  return words;
}

// Hands over the options and names first and the request itself last, since in the protocol
// arguments come before the request that uses them.
int request_for_files(std::string_view request, const WatchOptions& options,
                      const Arguments& actions = {}) {
  Client client = Client::start_server();
  client.send_flag(options.local, "-l");
  for (const std::string& action : actions) client.option_with_arg("-a", action);
  client.send_file_names(options.names);
  client.send_files(options.names, {.local = options.local, .names_only = true});
  return client.finish(request);
}

/// Applies `change` to the files. Without names it holds for files added later, too.
int change_attributes(const WatchOptions& options,
                      const std::function<void(FileAttributes&, std::string_view file)>& change) {
  // Adds no errors of its own, so the result depends on the walk alone.
  const auto change_file = [&](file_context& file) {
    change(*file.attributes, file.file);
    return 0;
  };
  const auto change_defaults = [&](int errors, const FinishedDirectory& directory) {
    // With names given, the defaults of the directory stay as they are: `watch on` changes every
    // file visited and the defaults, `watch on a.c` only that file.
    if (options.names.empty()) change(directory.attributes, directory_defaults);
    return errors;
  };
  // Taken for the whole tree before the first change. As a local object it is held until the walk
  // has returned; the walk itself is given no lock setting.
  const DirectoryLocks locks = lock_tree_for_write(options.names, options.local);
  return start_recursion({.file_proc = change_file, .files_done_proc = change_defaults},
                         {.names = options.names, .local = options.local});
}

int watch_onoff(const Arguments& args, bool on) {
  // Options are parsed before the root is looked at, so a wrong one is reported without a server
  // being started.
  const WatchOptions options = parse_watch_options(args, "+lR", watch_usage);
  if (root().is_remote()) return request_for_files(on ? "watch-on" : "watch-off", options);
  return change_attributes(options, [&](FileAttributes& attributes, std::string_view file) {
    set_watched(attributes, file, on);
  });
}

int watch_addremove(const Arguments& args, bool adding) {
  const WatchOptions options = parse_watch_options(args, "+lRa:", watch_usage);
  if (root().is_remote()) {
    return request_for_files(adding ? "watch-add" : "watch-remove", options,
                             action_words(options.actions));
  }
  // Only one side is filled in. For `watch add -a edit`, `add` holds `edit` and `remove` keeps its
  // default.
  watch_change change;
  (adding ? change.add : change.remove) = options.actions;
  return change_attributes(options, [&](FileAttributes& attributes, std::string_view file) {
    watch_modify_watchers(attributes, file, change);
  });
}

/// One line for each participant; only the first line of a file names it.
void print_participants(const std::string& file, const std::vector<Participant>& participants) {
  // A file without participants prints nothing, not even its name. The name has no line end,
  // because the first participant follows on the same line.
  if (!participants.empty()) zeb_output(file);
  for (const auto& [user, details] : participants) {
    // Lines after the first begin with the tab, which leaves the name column empty.
    zeb_output(concat("\t", user, "\t", join(details, '\t'), "\n"));
  }
}

// Shared by both listings, which differ in the request sent to a server and in the function that
// reads the participants from the attributes.
int list_participants(const Arguments& args, std::string_view request,
                      std::vector<Participant> (*participants)(FileAttributes&, std::string_view)) {
  const WatchOptions options = parse_watch_options(args, "+lR", listing_usage);
  if (root().is_remote()) return request_for_files(request, options);
  const auto list_file = [&](file_context& file) {
    print_participants(file.fullname, participants(*file.attributes, file.file));
    return 0;
  };
  // Listing changes nothing, so a read lock for the walk is enough, where `change_attributes`
  // locks the tree for writing.
  return start_recursion({.file_proc = list_file},
                         {.names = options.names, .local = options.local, .lock = WalkLock::read});
}

}  // namespace

WatchOptions parse_watch_options(const Arguments& args, const char* letters,
                                 std::string_view usage_text) {
  CommandOptions parser(args, letters, usage_text);
  bool local = false;
  std::optional<WatchActions> actions;
  while (parser.next(local) == 'a') {
    // Created at the first -a, which tells `-a none` (present but empty) from no -a at all
    // (absent). Only the latter becomes all actions in the result.
    if (!actions) actions.emplace();
    if (!choose_action(*actions, parser.value())) usage(usage_text);
  }
  return {.names = parser.operands(), .local = local, .actions = actions.value_or(all_actions)};
}

int watch(const Arguments& args) {
  // The first argument is the command's own name, so a subcommand needs at least two.
  if (args.size() < 2) usage(watch_usage);
  // Drops the command name, so that the subcommand stands where the option parser finds the name
  // in `watchers` and `editors`: `watch add -a edit x` becomes `add -a edit x`.
  const Arguments rest(args.begin() + 1, args.end());
  const std::string& word = rest.front();
  if (word == "on" || word == "off") return watch_onoff(rest, word == "on");
  if (word == "add" || word == "remove") return watch_addremove(rest, word == "add");
  // Does not come back, which is why no value is returned after it.
  usage(watch_usage);
}

int watchers(const Arguments& args) { return list_participants(args, "watchers", watchers_of); }

int editors(const Arguments& args) { return list_participants(args, "editors", editors_of); }

}  // namespace zeb
