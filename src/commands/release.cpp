// release: giving up working directories.
#include <functional>

#include "base/messages.h"
#include "base/options.h"
#include "base/output.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/commands.h"
#include "commands/edit.h"
#include "commands/shared.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "repository/history.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

constexpr std::string_view release_usage =
    "Usage: %s %s [-d] directories...\n"
    "\t-d\tDelete the given directory.\n";

/// The letters by which update reports work that has not been committed.
constexpr std::string_view altered_letters = "MARCZ";

struct ReleaseOptions {
  Arguments directories = {};
  bool delete_directory = false;
};

ReleaseOptions parse_release_options(const Arguments& args) {
  CommandOptions parser(args, "+Qdq", release_usage);
  ReleaseOptions options;
  while (const int letter = parser.next()) {
    if (letter != 'd') refuse_quiet_option();
    options.delete_directory = true;
  }
  options.directories = parser.operands();
  return options;
}

/// Returns whether it is a working directory, and now the current one.
bool enter_working_directory(const std::string& directory) {
  const auto skip = [&](int errnum, const char* reason) {
    if (!settings().really_quiet) error(errnum, "%s: %s", reason, directory.c_str());
    return false;
  };
  if (!isdir(directory)) return skip(0, "no such directory");
  if (!change_directory(directory)) return skip(errno, "can't chdir to");
  if (!isdir(admin_dir)) return skip(0, "no repository directory");
  Name_Repository();  // Fatal if the directory does not know its repository.
  return true;
}

/// This very program, although the current directory is no longer the one it was started in.
std::string own_program() {
  const std::string& path = settings().program_path;
  const bool is_searched = slashify(path).find('/') == std::string::npos;
  return is_searched || isabsolute(path) ? path : join_path(settings().CurDir, path);
}

/// Shows what an update of the current directory would report. Nothing if that fails.
std::optional<int> count_altered_files() {
  const std::string command = format("%s -n -q -d %s update", shell_quote(own_program()).c_str(),
                                     shell_quote(root().original).c_str());
  auto child = run_popen(command, PipeDirection::from_child);
  if (!child) fatal("cannot run command %s", command.c_str());
  const MaybeString report = child->read_all();
  if (!report) error(errno, "cannot read from subprocess");
  zeb_output(report.value_or(""));
  if (child->close() != 0 || !report) return std::nullopt;

  int altered = 0;
  for (const std::string_view line : split_lines(*report)) {
    if (line.find_first_of(altered_letters) == 0) ++altered;
  }
  return altered;
}

bool user_agrees(const std::string& directory, const ReleaseOptions& options) {
  if (settings().really_quiet) return true;
  const auto altered = count_altered_files();
  if (!altered) {
    error("unable to release `%s'", directory.c_str());
    return false;
  }
  print("You have [%d] altered files in this repository.\n", *altered);
  print("Are you sure you want to release %sdirectory `%s': ",
        options.delete_directory ? "(and delete) " : "", directory.c_str());
  if (yesno()) return true;
  zeb_outerr(format("** `%s' aborted by user choice.\n", settings().command_name.c_str()));
  return false;
}

/// Deletes the current directory, if its parent knows it by the last name in `directory`.
/// That rules out `.`, `..` and symbolic links. Returns an error count.
int release_delete(const std::string& directory) {
  const std::string name = last_component(strip_trailing_slashes(directory));
  const auto released = file_status(".");
  const auto named = released && change_directory("..") ? file_status(name) : std::nullopt;
  if (named &&
      (islink(name) || named->st_dev != released->st_dev || named->st_ino != released->st_ino)) {
    error("Parent dir on a different disk, delete of %s aborted", directory.c_str());
    return 1;
  }
  if (named && unlink_file_dir(name)) return 0;
  error(errno, "deletion of directory %s failed", directory.c_str());
  return 1;
}

/// Calls `give_up` within each directory that the user agrees to release; sums the error counts.
int for_each_released(const ReleaseOptions& options,
                      const std::function<int(const std::string& directory)>& give_up) {
  int errors = 0;
  for (const std::string& directory : options.directories) {
    const saved_dir start;
    if (enter_working_directory(directory) && user_agrees(directory, options)) {
      errors += give_up(directory);
    }
  }
  return errors;
}

int request_release(const ReleaseOptions& options) {
  Client client = Client::start_server();
  const bool knows_edits = client.supported_request("noop") && client.supported_request("Notify");
  const int errors = for_each_released(options, [&](const std::string& directory) {
    int failures = knows_edits ? unedit_everything(&client) : 0;
    client.send_arg(directory);
    client.send_to_server("release\n");
    // Deleting leaves the directory, and the responses may touch only what lies within it.
    failures += client.get_server_responses();
    return failures + (options.delete_directory ? release_delete(directory) : 0);
  });
  return errors + client.finish("noop");
}

}  // namespace

int release(const Arguments& args) {
  const ReleaseOptions options = parse_release_options(args);
  if (root().is_remote()) return request_release(options);
  HistoryLog log;
  return for_each_released(options, [&](const std::string& directory) {
    const int errors = unedit_everything(nullptr);
    log.history_write({.type = 'F', .update_dir = directory, .name = directory});
    return errors + (options.delete_directory ? release_delete(directory) : 0);
  });
}

}  // namespace zeb
