#include "commands/checkout_target.h"

#include <deque>

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

/// One directory on the way to the target.
struct build_dir_item {
  std::string path;
  MaybeString repository = {};  ///< For one that lies between, if it becomes a working directory.
  bool only_enter = false;      ///< It is part of the user's own path, and must exist.
};

std::string top_directory() { return Sanitize_Repository_Name(root().directory); }

/// The directories from the outermost to the target. Going outwards, their repositories follow
/// those of the module for as long as the names correspond.
std::deque<build_dir_item> way_to(const std::string& target, const ModulePart& part) {
  const std::string top = top_directory();
  const std::string where = strip_trailing_slashes(slashify(part.where.value_or("")));
  std::deque<build_dir_item> way = {{.path = target}};
  std::string repository = part.repository;
  for (std::string path = target; path != "/" && path.find('/') != std::string::npos;) {
    path = strip_trailing_slashes(path.substr(0, path.rfind('/') + 1));
    build_dir_item item{.path = path};
    if (where.size() > path.size()) {
      item.only_enter = true;
    } else if (repository == top || (path != where && part.module_dir)) {
      item.repository = emptydir_name();
    } else {
      repository = path == where ? top : directory_part(repository);
      item.repository = repository;
    }
    way.push_front(std::move(item));
  }
  return way;
}

/// False, after a message, if a directory that would be made or recorded on the way could not
/// be, whatever named it: the user, the module, or the repository.
bool may_make(const std::deque<build_dir_item>& way, bool working_copy) {
  for (const build_dir_item& item : way) {
    if (item.only_enter) continue;
    if (const char* objection = made_directory_objection(item.path, working_copy)) {
      error("cannot check out into `%s': %s", item.path.c_str(), objection);
      return false;
    }
  }
  return true;
}

/// Not even a link: `mkdir` would fail, and the real run with it.
bool is_absent(const std::string& path) { return !link_status(path) && errno == ENOENT; }

void require_repository(const std::string& repository) {
  if (!isdir(repository)) fatal("there is no repository %s", repository.c_str());
}

/// Sets up the current directory as one that merely leads to the target: a later update there
/// must not bring in all the files of its repository.
void build_one_dir(const std::string& repository, const std::string& path, const Sticky& sticky) {
  if (isfile(admin_dir)) return;
  require_repository(repository);
  if (Create_Admin({.update_dir = path,
                    .repository = repository,
                    .sticky = sticky,
                    .warn = true,
                    .shared = true})) {
    make_static();
  }
}

bool enter(const build_dir_item& item, const UpdateOptions& options) {
  const std::string name = last_component(item.path);
  if (!item.only_enter) {
    mkdir_if_needed(name);
    if (!options.exporting) Subdir_Register("", name);
  }
  if (change_directory(name)) return true;
  error(errno, "cannot chdir to %s", name.c_str());
  return false;
}

/// Whether the current directory, which is a working directory already, can take the part.
bool may_reuse(const std::string& target, const ModulePart& part, const UpdateOptions& options) {
  const std::string recorded = Name_Repository("", target);
  if (!same_file_name(recorded, part.repository)) {
    error("existing repository %s does not match %s", recorded.c_str(), part.repository.c_str());
    return false;
  }
  // An export ends by removing `ZEB`, and with it all that was scheduled there.
  if (options.exporting) error("there is a version in %s already", target.c_str());
  return !options.exporting;
}

}  // namespace

std::string checkout_target(const ModulePart& part) {
  const bool named_by_module = part.module_dir && !isabsolute(*part.module_dir);
  const std::string own = named_by_module ? *part.module_dir : part.directory;
  std::string target = own;
  if (part.where) {
    const std::string where = strip_trailing_slashes(*part.where);
    target = part.shorten ? where : join_path(where, own);
  }
  target = strip_trailing_slashes(slashify(target));
  return part.subpath.empty() ? target : join_path(target, part.subpath);
}

bool could_enter_target(const std::string& target, const ModulePart& part,
                        const UpdateOptions& options) {
  const std::deque<build_dir_item> way = way_to(target, part);
  if (!may_make(way, !options.exporting)) return false;
  for (const build_dir_item& item : way) {
    if (isdir(item.path)) continue;
    // This one and all below it would be made.
    if ((!item.only_enter || part.within_unmade) && is_absent(item.path)) return true;
    error(isfile(item.path) ? ENOTDIR : ENOENT, "cannot chdir to %s",
          last_component(item.path).c_str());
    return false;
  }
  return true;
}

bool enter_target(const std::string& target, const ModulePart& part, const UpdateOptions& options) {
  const Sticky sticky{.tag = options.selection.tag, .date = options.selection.date};
  const Sticky on_the_way = part.files.empty() ? Sticky{} : sticky;
  const std::deque<build_dir_item> way = way_to(target, part);
  if (!may_make(way, !options.exporting)) return false;
  // The current directory stands for the root, unless it is itself to hold some other directory.
  const bool starts_at_root =
      target == "." ? part.repository == top_directory() : !isabsolute(target);
  if (starts_at_root && !options.exporting) build_one_dir(root().directory, ".", on_the_way);
  for (const build_dir_item& item : way) {
    if (!enter(item, options)) return false;
    if (item.repository && !options.exporting) {
      build_one_dir(*item.repository, item.path, on_the_way);
    }
  }

  if (isfile(admin_dir)) return may_reuse(target, part, options);
  require_repository(part.repository);
  Create_Admin({.update_dir = target,
                .repository = part.repository,
                .sticky = part.files.empty() ? sticky : Sticky{}});
  if (!part.files.empty()) make_static();
  return true;
}

}  // namespace zeb
