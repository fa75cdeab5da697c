#include "client/sender.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "base/dates.h"
#include "base/messages.h"
#include "base/output.h"
#include "base/settings.h"
#include "client/mode_line.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

/// The repository directory of the starting directory, as that of another directory implies it.
std::string top_repository(const std::string& repository, const std::string& update_dir) {
  if (update_dir.empty() || update_dir == ".") return repository;
  if (isabsolute(update_dir)) return Name_Repository(update_dir, update_dir);
  const std::string path = slashify(strip_trailing_slashes(update_dir));
  const auto names = split(path, '/');
  // A `.` or `..` counts as a level though it is none, and no server accepts a top above its root.
  const bool overcounts =
      std::ranges::any_of(names, [](std::string_view name) { return name == "." || name == ".."; });
  std::string_view top = repository;
  for (auto levels = names.size(); levels > 0; --levels) {
    if (overcounts && top == root().directory) break;
    const auto slash = top.rfind('/');
    if (slash == std::string_view::npos) {
      fatal("internal error: not enough slashes in %s", repository.c_str());
    }
    top = top.substr(0, slash);
  }
  return std::string(top);
}

std::string entry_line(const Entnode& entry, const MaybeString& file_stamp) {
  const char* conflict = !entry.conflict ? "" : entry.conflict == file_stamp ? "+=" : "+modified";
  const std::string sticky = entry.tag ? "T" + *entry.tag : entry.date ? "D" + *entry.date : "";
  return concat("/", entry.name, "/", entry.version, "/", conflict, "/", entry.options, "/",
                sticky);
}

std::string keyword_option(const Wrappers& wrappers, const std::string& name) {
  const MaybeString mode = wrappers.wrap_rcsoption(name);
  return mode ? "-k" + *mode : "";
}

}  // namespace

void Sender::send_arg(std::string_view text) {
  connection_.send_to_server(concat("Argument ", replace_all(text, "\n", "\nArgumentx "), "\n"));
}

void Sender::send_date(const std::string& date) {
  const auto at = split_date(date);
  if (!at) fatal("client_senddate: sscanf failed on date");
  send_arg("-D");
  send_arg(format("%d/%d/%d %d:%d:%d GMT", at->month, at->day, at->year, at->hour, at->minute,
                  at->second));
}

void Sender::wrap_send() {
  for (const wrap_rule& rule : scope_.wrappers.rules()) {
    if (rule.merge_is_copy) error("-m wrapper option is not supported remotely; ignored");
    if (!rule.keyword_mode) continue;
    send_arg("-W");
    send_arg(wrap_unparse_rcs_options(rule));
  }
}

void Sender::send_file_names(const Arguments& names) {
  int levels = 0;
  for (const std::string& name : names) levels = std::max(levels, pathname_levels(name));
  if (levels > 0) {
    if (!connection_.supported_request("Max-dotdot")) {
      fatal("leading .. not supported by old (pre-Max-dotdot) servers");
    }
    connection_.send_line("Max-dotdot ", std::to_string(levels));
  }
  for (const std::string& name : names) send_arg(slashify(name));
}

void Sender::send_a_repository(const std::string& directory, const std::string& repository,
                               const std::string& update_dir) {
  if (repository.empty()) fatal("no repository");
  if (!scope_.toplevel_repos) scope_.toplevel_repos = top_repository(repository, update_dir);
  send_repository(directory, {repository, update_dir.empty() ? "." : update_dir});
}

void Sender::send_top_directory() {
  if (!scope_.toplevel_repos) scope_.toplevel_repos = root().directory;
  send_repository("", {*scope_.toplevel_repos, "."});
}

void Sender::send_repository(const std::string& directory, const Directory& names) {
  if (names == announced_) return;
  scope_.pruning.add_prune_candidate(names.update_dir);
  send_directory_lines(names);
  if (connection_.supported_request("Static-directory") &&
      isreadable(join_path(directory, static_file))) {
    connection_.send_line("Static-directory");
  }
  send_first_line("Sticky", join_path(directory, tag_file));
  send_first_line("Checkin-prog", join_path(directory, checkin_prog_file));
  send_first_line("Update-prog", join_path(directory, update_prog_file));
  announced_ = names;
}

void Sender::send_directory_lines(const Directory& names) {
  connection_.send_line("Directory ", slashify(names.update_dir));
  connection_.send_line("", names.repository);
}

/// Nothing if there is no such file, or the server does not take the request.
void Sender::send_first_line(const char* request, const std::string& path) {
  if (!connection_.supported_request(request)) return;
  File file = File::open(path, Mode::binary);
  if (!file && errno == ENOENT) return;
  const MaybeString contents = file ? file.read_all() : std::nullopt;
  if (!contents) fatal(errno, "reading %s", path.c_str());
  connection_.send_line(concat(request, " "), contents->empty() ? "" : split_lines(*contents)[0]);
  if (!file.close()) error(errno, "closing %s", path.c_str());
}

void Sender::send_files(const Arguments& names, const SendOptions& options) {
  std::optional<NameList> known;  // Only while the whole of a directory is being sent.
  const WalkCallbacks callbacks{
      .files_begin_proc = std::bind_front(&Sender::notify_check, this),
      .file_proc =
          [&](const file_context& file) {
            send_fileproc(file, options);
            if (known) known->addnode(file.file);
            return 0;
          },
      .files_done_proc =
          [&](int errors, const FinishedDirectory& directory) {
            if (!known) return errors;
            for (const std::string& name : ignored_.ignore_files(*known, directory.entries)) {
              if (reports_itself(name, directory.update_dir)) continue;
              connection_.send_line("Questionable ", name);
            }
            known.reset();
            return errors;
          },
      .dir_enter_proc =
          [&](const Subdirectory& directory) {
            known.emplace();
            return send_dirent_proc(directory, options);
          }};
  const WalkOptions walk{.names = names, .local = options.local, .aflag = options.aflag};
  if (start_recursion(callbacks, walk) != 0) error_exit();
  send_top_directory();
}

DirectoryAction Sender::send_dirent_proc(const Subdirectory& directory,
                                         const SendOptions& options) {
  const std::string& name = directory.name;
  if (isdir(join_path(name, admin_dir))) {
    send_a_repository(name, Name_Repository(name, directory.update_dir), directory.update_dir);
    return DirectoryAction::process;
  }
  // Under -n a directory that is being added gets no `ZEB`, but the server must hear of it.
  if (options.dirs_wanted && settings().noexec && !directory.repository.empty()) {
    send_a_repository(name, directory.repository, directory.update_dir);
  }
  return DirectoryAction::skip_all;
}

void Sender::send_fileproc(const file_context& file, const SendOptions& options) {
  require_one_line(file.fullname);
  send_a_repository("", file.repository, file.update_dir);
  const Entnode* entry = file.entries->find(file.file);
  if (entry && entry->kind != Entnode::Kind::file) entry = nullptr;
  const std::string& name = entry ? entry->name : file.file;
  const MaybeString stamp = time_stamp(file.file);

  if (!entry) scope_.wrappers.enter_directory(file.update_dir);
  const std::string keywords = entry ? entry->options : keyword_option(scope_.wrappers, name);
  if (entry) {
    connection_.send_line("Entry ", entry_line(*entry, stamp));
  } else {
    send_keyword_option(keywords);
  }

  const bool unchanged = entry && stamp == entry->timestamp && !options.force;
  if (!unchanged) scope_.reported_lost.delnode(tidy_path(file.fullname));
  if (!stamp || scope_.reported_lost.contains(tidy_path(file.fullname))) return;
  if (unchanged) {
    connection_.send_line("Unchanged ", name);
  } else if (options.names_only && connection_.supported_request("Is-modified")) {
    connection_.send_line("Is-modified ", name);
  } else {
    const Snapshot sent = send_modified(name, file.fullname, keywords);
    if (options.committing) scope_.committing.addnode(tidy_path(file.fullname), sent);
  }
}

void Sender::send_keyword_option(const std::string& option) {
  if (option.empty()) return;
  if (connection_.supported_request("Kopt")) return connection_.send_line("Kopt ", option);
  error("warning: ignoring -k options due to server limitations");
}

Snapshot Sender::send_modified(const std::string& name, const std::string& shown,
                               std::string_view options) {
  trace(" -> Sending file `%s' to server\n", name.c_str());
  const Mode mode = options == "-kb" ? Mode::binary : Mode::text;
  std::string stamp = time_stamp(name).value_or("");
  File file = File::open(name, mode);
  const auto status = file ? file.status() : std::nullopt;
  const MaybeString contents = status ? file.read_all() : std::nullopt;
  if (!contents) fatal(errno, "reading %s", shown.c_str());
  if (!file.close()) error(errno, "warning: can't close %s", shown.c_str());
  connection_.send_line("Modified ", name);
  connection_.send_line(mode_to_string(status->st_mode));
  connection_.send_contents(*contents, static_cast<std::uint64_t>(status->st_size), shown);
  return {std::move(stamp), *contents, mode};
}

/// Prints the `?` line of an unknown file, unless the server can be left to decide on that.
bool Sender::reports_itself(const std::string& file, const std::string& update_dir) const {
  const std::string path = join_path(update_dir == "." ? "" : update_dir, file);
  // A stray file must not stop the command, whatever its name.
  if (!is_one_line(path)) return true;
  if (!ignored_.ign_inhibit_server() && connection_.supported_request("Questionable")) return false;
  print("? %s\n", path.c_str());
  return true;
}

void Sender::send_questionable(const Client::Questionable& questionable) {
  const auto& [update_dir, repository, file] = questionable;
  if (reports_itself(file, update_dir)) return;
  send_directory_lines({repository, update_dir.empty() ? "." : update_dir});
  forget_directory();
  connection_.send_line("Questionable ", file);
}

int Sender::send_notifications(const Arguments& names, bool local) {
  return start_recursion({.files_begin_proc = std::bind_front(&Sender::notify_check, this),
                          .file_proc = [](const file_context&) { return 0; }},
                         {.names = names, .local = local});
}

/// Sends the current directory's pending notifications. They stay on record until confirmed.
void Sender::notify_check(const std::string& repository, const std::string& update_dir) {
  const MaybeString pending = read_optional_file(notify_file);
  if (!pending || !scope_.notifying.addnode(tidy_path(update_dir))) return;
  for (const std::string_view line : split_lines(*pending)) {
    const auto tab = line.find('\t', 1);
    if (tab == std::string_view::npos || line.front() == '\0') continue;
    send_a_repository("", repository, update_dir);
    connection_.send_line("Notify ", line.substr(1, tab - 1));
    connection_.send_line(line.substr(0, 1), line.substr(tab));
  }
}

void Sender::send_import_file(const std::string& file, const std::string& repository,
                              bool all_binary) {
  assert(scope_.toplevel_repos);
  const auto below_top = path_below(repository, *scope_.toplevel_repos);
  if (!below_top) {
    fatal("internal error: pathname `%s' doesn't specify file in `%s'", repository.c_str(),
          scope_.toplevel_repos->c_str());
  }
  const std::string update_dir(*below_top);
  const std::string shown = join_path(update_dir, file);
  require_one_line(shown);
  send_a_repository("", repository, update_dir);
  scope_.wrappers.enter_directory(update_dir);
  const std::string keywords = all_binary ? "-kb" : keyword_option(scope_.wrappers, file);
  send_keyword_option(keywords);
  send_modified(file, shown, keywords);
}

}  // namespace zeb
