// The init command: makes a repository, or completes one.

#include "base/messages.h"
#include "base/settings.h"
#include "client/client.h"
#include "commands/admin_defaults.h"
#include "commands/commands.h"
#include "commands/mkmodules.h"
#include "platform/filesystem.h"
#include "platform/leftover.h"
#include "platform/paths.h"
#include "rcs/new_file.h"
#include "repository/layout.h"
#include "repository/root.h"

namespace zeb {
namespace {

constexpr std::string_view init_usage = "Usage: %s %s\n";

int request_init() {
  Client client = Client::start_server();
  client.send_init_command();
  return client.get_responses_and_close();
}

void create_if_missing(const AdminFile& file) {
  // Whatever has the name is the administrator's, a link included, and is not written through.
  File plain = File::create_new(file.name, Mode::text);
  if (!plain && errno == EEXIST) return;
  if (!plain) fatal(errno, "cannot open %s", file.name);
  // Half a text would be taken for the administrator's own by the next init.
  Leftover unfinished = Leftover::file(file.name);
  for (const std::string_view piece : file.default_text) plain.write(piece);
  if (!plain.flush()) fatal(errno, "cannot write %s", file.name);
  if (!plain.close()) fatal(errno, "cannot close %s", file.name);
  unfinished.keep();
}

/// In the current directory. Returns an error count.
int create_admin_files() {
  int errors = 0;
  for (const AdminFile& file : filelist()) {
    const std::string path = concat(file.name, rcs_suffix);
    if (!file.made_by_init() || isfile(path)) continue;
    create_if_missing(file);
    // What a link leads to may be anyone's file: checked in, every user of the repository could
    // read it.
    if (islink(file.name)) {
      error("cannot make %s: %s is a symbolic link", path.c_str(), file.name);
      ++errors;
      continue;
    }
    if (!add_rcs_file(
            {.path = path, .workfile = file.name, .message = "initial checkin", .head = "1.1"})) {
      ++errors;
    }
  }
  create_if_missing({.name = "history"});
  return errors;
}

}  // namespace

int init(const Arguments& args) {
  if (args.size() != 1) usage(init_usage);
  const ScopedUmask shared(settings().zebumask);
  if (root().is_remote()) return request_init();

  const std::string directory = join_path(root().directory, admin_module);
  mkdir_if_needed(root().directory);
  mkdir_if_needed(directory);
  const saved_dir start;
  if (!change_directory(directory)) {
    fatal(errno, "cannot change to directory %s", directory.c_str());
  }
  const int errors = create_admin_files();
  mkmodules(directory);
  return errors;
}

}  // namespace zeb
