/*
 * Keeps two lists among a file's attributes, of those who edit it and of those who watch it, and
 * runs the notify filters for the watchers. Each list is one string; readers take it apart with
 * `parse_list`, and writers go through `set_entry`, which exchanges one user's entry and leaves
 * the rest to stand. `notify_do` joins the two: it updates the editors, tells the watchers, and
 * only then changes the caller's temporary watches.
 */
#include "repository/watches.h"

#include <algorithm>
#include <array>

#include "base/messages.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/users.h"
#include "repository/admin_files.h"
#include "repository/expand_path.h"
#include "repository/root.h"

namespace zeb {
namespace {

// Only the presence of this attribute counts; its value is not looked at.
constexpr const char* watched_attribute = "_watched";

// Each of these is a list such as `ann>edit+commit,bob>tedit`.
constexpr const char* editors_attribute = "_editors";
constexpr const char* watchers_attribute = "_watchers";

// One kind of action. `chosen` points to its flag in `WatchActions`, so that the same loop can
// serve any set of flags, such as those to add and those to remove.
struct Action {
  char type;  ///< In notifications.
  const char* word;
  const char* temporary_word;
  bool WatchActions::*chosen;
};

// The order of the rows matters: `actions_from_letters` accepts the letters in this order, and new
// words are appended to a watcher's entry in it.
constexpr std::array<Action, 3> actions = {{
    {'E', "edit", "tedit", &WatchActions::edit},
    {'U', "unedit", "tunedit", &WatchActions::unedit},
    {'C', "commit", "tcommit", &WatchActions::commit},
}};

bool holds(const Arguments& words, std::string_view word) {
  return std::ranges::find(words, word) != words.end();
}

/// A user's name as the lists hold it.
std::string listed_name(std::string_view user) { return as_field(user, ">,;\r\n"); }

/// The entries of a list up to the first damaged one. `details_of` takes a value apart.
std::vector<Participant> parse_list(const MaybeString& list,
                                    Arguments (*details_of)(std::string_view)) {
  std::vector<Participant> participants;
  if (!list) return participants;
  for (std::string_view entry : split(*list, ',')) {
    // `ann>edit,bob,cat>commit` gives only ann, because `bob` has no `>` and ends the reading.
    if (entry.find('>') == std::string_view::npos) break;
    const std::string_view user = take_until(entry, ">");
    participants.push_back({.user = std::string(user), .details = details_of(entry)});
  }
  return participants;
}

Arguments watched_actions(std::string_view value) { return line2argv(value, "+"); }

/// The directory comes last, and may hold `+` itself.
Arguments time_host_and_directory(std::string_view value) {
  Arguments details;
  // At most two cuts are made, so `t+h+/a+b` gives `t`, `h` and `/a+b`. A value with fewer
  // separators gives fewer details, but at least one.
  while (details.size() < 2 && value.find('+') != std::string_view::npos) {
    details.emplace_back(take_until(value, "+"));
  }
  details.emplace_back(value);
  return details;
}

void set_entry(FileAttributes& attributes, std::string_view file, const char* attribute,
               std::string_view user, const MaybeString& value) {
  // The function itself is handed to `fileattr_change`, which applies it to the list. It is tried
  // here first, so that an entry that would come out the same causes no change. Without a value
  // the user's entry is removed.
  const auto change = [name = listed_name(user), value](const MaybeString& list) {
    return fileattr_modify(list, name, value, '>', ',');
  };
  const MaybeString before = attributes.fileattr_get(file, attribute);
  if (change(before) != before) attributes.fileattr_change(file, attribute, change);
}

/// Found beyond a damaged entry too, since `set_entry` would overwrite them there.
Arguments own_actions(FileAttributes& attributes, std::string_view file) {
  const std::string list = attributes.fileattr_get(file, watchers_attribute).value_or("");
  // The `>` belongs to the comparison, or `ann` would also match `anna>edit`.
  const std::string start = listed_name(getcaller()) + ">";
  Arguments words;
  for (const std::string_view entry : split(list, ',')) {
    // There is no early exit, so the last of several entries for the caller counts:
    // `ann>edit,ann>commit` gives `commit`.
    if (entry.starts_with(start)) words = watched_actions(entry.substr(start.size()));
  }
  return words;
}

/// The letters count only in the order `EUC`.
WatchActions actions_from_letters(std::string_view letters) {
  WatchActions wanted;
  for (const Action& action : actions) {
    // Each letter that matches is removed to uncover the next. `EC` gives edit and commit; with
    // `CE`, edit and unedit find a `C` in front, commit takes it, and the `E` is left over.
    wanted.*action.chosen = letters.starts_with(action.type);
    if (wanted.*action.chosen) letters.remove_prefix(1);
  }
  return wanted;
}

/// What to call the watch through which `watcher` hears of the action, if they have one.
MaybeString triggered_watch(const Participant& watcher, const Action& action) {
  // The lasting watch is looked for first, so a watcher with both `edit` and `tedit` is told once,
  // of an `edit` watch.
  if (holds(watcher.details, action.word)) return action.word;
  if (holds(watcher.details, action.temporary_word)) return concat("temporary ", action.word);
  return std::nullopt;
}

std::string address_of(const std::string& user) {
  // The lines read `user:address`, and the first for the user wins: `bob:bb:x` gives `bb` for bob.
  // Without such a line, or without the file, the name itself serves as the address.
  const std::string users = read_optional_file(admin_file_path("users")).value_or("");
  for (std::string_view line : split_lines(users)) {
    if (!line.starts_with(user + ":")) continue;
    line.remove_prefix(user.size() + 1);
    return std::string(take_until(line, ":"));
  }
  return user;
}

/// The first `%s` takes the address; any `%` before it is dropped.
std::string filter_command(std::string_view filter, std::string_view address) {
  // `a %x %s b` becomes `a x `, the quoted address and ` b`; what follows the `%s` is left as it
  // is. With no `%s`, `substr` takes the whole filter, which then loses each `%` and gets no
  // address.
  const std::size_t place = filter.find("%s");
  const std::string start = replace_all(filter.substr(0, place), "%", "");
  if (place == std::string_view::npos) return start;
  return concat(start, shell_quote(address), filter.substr(place + 2));
}

// Gives 1 if the filter cannot be expanded or started, and otherwise what closing the pipe
// returns. The command reads the mail as its standard input.
int notify_proc(const std::string& filter, std::string_view address, std::string_view mail) {
  const MaybeString expanded = expand_path(filter, "notify", 0);
  if (!expanded) return 1;
  const std::string command = filter_command(*expanded, address);
  auto pipe = run_popen(command, PipeDirection::to_child);
  if (!pipe) {
    error("cannot write entry to notify filter: %s", command.c_str());
    return 1;
  }
  pipe->write(mail);
  return pipe->close();
}

void tell_watcher(const std::string& user, const std::string& watch, const std::string& repository,
                  const std::string& file) {
  // Address and mail are made once, outside `send`, so that each filter it is called with gets the
  // same text.
  const std::string address = address_of(user);
  const std::string mail =
      format("%s %s\n---\nTriggered %s watch on %s\nBy %s\n", Short_Repository(repository).c_str(),
             file.c_str(), watch.c_str(), repository.c_str(), getcaller().c_str());
  const auto send = [&](const std::string& /*repository*/, const std::string& filter) {
    return notify_proc(filter, address, mail);
  };
  Parse_Info("notify", repository, send, AllLines::applied);
}

}  // namespace

bool is_watched(FileAttributes& attributes, std::string_view file) {
  return attributes.fileattr_get(file, watched_attribute).has_value();
}

void set_watched(FileAttributes& attributes, std::string_view file, bool watched) {
  // A file already in the wanted state is left alone, so its attributes are not changed for
  // nothing.
  if (watched == is_watched(attributes, file)) return;
  attributes.fileattr_set(file, watched_attribute, watched ? MaybeString("") : std::nullopt);
}

std::vector<Participant> editors_of(FileAttributes& attributes, std::string_view file) {
  return parse_list(attributes.fileattr_get(file, editors_attribute), time_host_and_directory);
}

std::vector<Participant> watchers_of(FileAttributes& attributes, std::string_view file) {
  return parse_list(attributes.fileattr_get(file, watchers_attribute), watched_actions);
}

void editor_set(FileAttributes& attributes, std::string_view file, const std::string& user,
                const MaybeString& value) {
  // A comma in the value would end the entry, so it is among the characters given to `as_field`.
  // `>` is not, since `parse_list` cuts an entry at its first `>` only.
  set_entry(attributes, file, editors_attribute, user,
            value ? MaybeString(as_field(*value, ",;\r\n")) : std::nullopt);
}

void watch_modify_watchers(FileAttributes& attributes, std::string_view file,
                           const watch_change& change) {
  Arguments words = own_actions(attributes, file);
  const auto add_if = [&](bool wanted, const char* word) {
    if (wanted && !holds(words, word)) words.emplace_back(word);
  };
  for (const Action& action : actions) {
    // Removal comes before addition, so an action named in both ends up watched. From
    // `edit+tedit`, removing edit and the temporary watches while adding commit leaves `commit`.
    if (change.remove.*action.chosen) std::erase(words, action.word);
    if (change.remove_temporary) std::erase(words, action.temporary_word);
    add_if(change.add.*action.chosen, action.word);
  }
  // A second loop, after the temporary words are gone, lets those asked for along with
  // `remove_temporary` stay, and puts them behind the lasting ones.
  for (const Action& action : actions) {
    add_if(change.add_temporary.*action.chosen, action.temporary_word);
  }
  // With no words left the whole entry is removed, so that nobody is listed as a watcher of
  // nothing.
  set_entry(attributes, file, watchers_attribute, getcaller(),
            words.empty() ? std::nullopt : MaybeString(join(words, '+')));
}

void notify_do(FileAttributes& attributes, const std::string& repository,
               const Notification& notification) {
  const auto action = std::ranges::find(actions, notification.type, &Action::type);
  const std::string& file = notification.file;
  if (action == actions.end() || file == directory_defaults) return;
  const bool editing = notification.type == 'E';
  // An edit writes the caller's entry among the editors; an unedit or a commit takes it out.
  editor_set(attributes, file, getcaller(),
             editing ? MaybeString(notification.where) : std::nullopt);

  // The watchers are read before the caller's temporary watches change below. The caller is passed
  // over, and is compared in the form that the list holds.
  for (const Participant& watcher : watchers_of(attributes, file)) {
    const MaybeString watch = triggered_watch(watcher, *action);
    if (watch && watcher.user != listed_name(getcaller())) {
      tell_watcher(watcher.user, *watch, repository, file);
    }
  }
  // An edit with the letters `EUC` adds `tedit`, `tunedit` and `tcommit`. An unedit or a commit
  // passes no letters and drops all the temporary words.
  watch_modify_watchers(
      attributes, file,
      {.add_temporary = actions_from_letters(editing ? notification.watches : std::string()),
       .remove_temporary = !editing});
}

}  // namespace zeb
