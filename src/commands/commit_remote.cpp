// commit as a client: finds the files that may have changed, and leaves the rest to the server.

#include <deque>

#include "base/messages.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/commit.h"
#include "platform/transient.h"
#include "workdir/ignore.h"

namespace zeb {
namespace {

using Kind = log_change::Kind;

struct find_data {
  ChangeList changes;                             ///< By full name.
  std::deque<Client::Questionable> questionable;  ///< The last found first.
};

std::optional<Kind> kind_of_change(const vers_ts& version, bool force) {
  if (!version.file_stamp) {
    return version.is_removed() ? std::optional(Kind::removed) : std::nullopt;
  }
  if (version.entry_version->starts_with('0')) return Kind::added;
  if (force || !version.stamp_matches()) return Kind::modified;
  return std::nullopt;
}

int find_fileproc(const file_context& file, const CommitOptions& options, ChangeList& changes) {
  const vers_ts version =
      Version_TS({.file = file.file, .entries = file.entries}, {.tag = options.tag});
  const char* name = file.fullname.c_str();
  if (!version.entry_version) {
    if (version.file_stamp) {
      error("use `%s add' to create an entry for %s", settings().program_name.c_str(), name);
    } else {
      error("nothing known about `%s'", name);
    }
    return 1;
  }
  const auto kind = kind_of_change(version, options.force || options.tag);
  if (!kind) return 0;
  MaybeString reason = special_file_refusal(file);
  if (!reason && *kind == Kind::added) reason = added_mode_refusal(file, version);
  if (reason) {
    error("%s", reason->c_str());
    return 1;
  }
  changes.addnode(file.fullname, {.kind = *kind, .tag = version.tag});
  return 0;
}

find_data find_changes(const CommitOptions& options, IgnoreList& ignored) {
  find_data found;
  std::optional<NameList> known;  // Only for a directory that is entered as a whole.
  const auto visit_file = [&](file_context& file) {
    if (known) known->addnode(file.file);
    return find_fileproc(file, options, found.changes);
  };
  const auto find_filesdoneproc = [&](int errors, const FinishedDirectory& directory) {
    if (directory.entries && directory.entries->incomplete()) ++errors;
    if (!known) return errors;
    const std::string update_dir = directory.update_dir == "." ? "" : directory.update_dir;
    for (const std::string& name : ignored.ignore_files(*known, directory.entries)) {
      found.questionable.push_front({update_dir, directory.repository, name});
    }
    known.reset();
    return errors;
  };
  const auto find_dirent_proc = [&](const Subdirectory& directory) {
    known.emplace();
    return check_direntproc(directory);
  };
  const int errors = start_recursion({.file_proc = visit_file,
                                      .files_done_proc = find_filesdoneproc,
                                      .dir_enter_proc = find_dirent_proc},
                                     {.names = options.names, .local = options.local});
  if (errors != 0) fatal("correct above errors first!");
  return found;
}

int send_commit(Client& client, const CommitOptions& options, const find_data& found,
                const MaybeString& message) {
  client.option_with_arg("-m", message);
  for (const auto& file : found.questionable) client.send_questionable(file);
  client.send_flag(options.local, "-l");
  client.send_flag(options.force, "-f");
  client.send_flag(!options.run_module_prog, "-n");
  client.option_with_arg("-r", options.tag);
  Arguments names;
  for (const auto& change : found.changes) names.push_back(change.key);
  client.send_file_names(names);
  client.send_files(
      names, {.local = options.local, .force = options.force || options.tag, .committing = true});
  return client.finish("ci");
}

void save_message(const std::string& message) {
  TemporaryFile file = zeb_temp_name();
  file.write(message);
  if (!file.flush()) fatal(errno, "cannot write temporary file %s", file.path().c_str());
  if (!file.close()) error(errno, "cannot close temporary file %s", file.path().c_str());
  file.keep();
  error("saving log message in %s", file.path().c_str());
}

}  // namespace

int request_commit(const CommitOptions& options) {
  IgnoreList ignored = IgnoreList::ign_setup();
  const find_data found = find_changes(options, ignored);
  if (found.changes.empty()) return 0;

  Client client = Client::start_server(std::move(ignored));
  LogMessage message(options.message);
  if (!options.message) message.do_editor(".", std::nullopt, found.changes);
  int errors = 1;
  try {
    errors = send_commit(client, options, found, message.text());
  } catch (const FatalError&) {
    // A broken connection has been reported, and must not cost the user what they typed.
  }
  if (errors != 0 && !options.message && message.text()) save_message(*message.text());
  return errors;
}

}  // namespace zeb
