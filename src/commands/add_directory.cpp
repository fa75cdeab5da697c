#include "commands/add_directory.h"

#include "base/messages.h"
#include "base/output.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/layout.h"
#include "repository/log_message.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

std::string log_message(const std::string& path, const Sticky& sticky) {
  std::string message = format("Directory %s added to the repository\n", path.c_str());
  if (sticky.tag) message += concat("--> Using per-directory sticky tag `", *sticky.tag, "'\n");
  if (sticky.date) message += concat("--> Using per-directory sticky date `", *sticky.date, "'\n");
  return message;
}

enum class Provided { none, complete, without_defaults };

/// Makes the repository directory, unless it is there, with its parent's defaults (such as its
/// watches) for files added later. Messages tell what failed.
Provided provide_repository(const file_context& directory, const std::string& path,
                            const Sticky& sticky) {
  if (isdir(path)) return Provided::complete;
  if (isfile(path)) {
    error("%s is not a directory; %s not added", path.c_str(), directory.fullname.c_str());
    return Provided::none;
  }
  if (!make_shared_directory(path)) {
    error(errno, "cannot mkdir %s", path.c_str());
    return Provided::none;
  }
  FileAttributes attributes(path);
  attributes.fileattr_setall(
      directory_defaults, FileAttributes(directory.repository).fileattr_getall(directory_defaults));
  const bool inherited = attributes.fileattr_write();

  ChangeList changes;
  changes.addnode("- New directory", {.kind = log_change::Kind::title, .tag = sticky.tag});
  Update_Logfile(path, log_message(path, sticky), changes);
  return inherited ? Provided::complete : Provided::without_defaults;
}

}  // namespace

bool add_directory(const file_context& directory) {
  const char* shown = directory.fullname.c_str();
  if (directory.file.find('/') != std::string::npos) {
    error("directory %s not added; must be a direct sub-directory", directory.file.c_str());
    return false;
  }
  const Sticky sticky = ParseTag();
  const saved_dir parent;
  if (!change_directory(directory.file)) {
    error(errno, "cannot chdir to %s", shown);
    return false;
  }
  if (isfile(admin_dir)) {
    error("%s/%s already exists", shown, admin_dir);
    // A file of that name keeps the directory from becoming a working directory: an error.
    return isdir(admin_dir);
  }
  const std::string path = join_path(directory.repository, directory.file);
  const Provided provided = provide_repository(directory, path, sticky);
  if (provided == Provided::none) return false;
  // Once the repository has the directory, so does the working copy.
  Create_Admin({.update_dir = directory.fullname, .repository = path, .sticky = sticky});

  parent.restore_cwd();
  directory.entries->Subdir_Register(directory.file);
  zeb_output(log_message(path, sticky));
  return provided == Provided::complete;
}

}  // namespace zeb
