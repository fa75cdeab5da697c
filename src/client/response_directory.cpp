#include "client/response_directory.h"

#include <algorithm>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"
#include "workdir/find_names.h"

namespace zeb {
namespace {

void enter_or_fail(const std::string& directory) {
  if (!change_directory(directory)) fatal(errno, "could not chdir to %s", directory.c_str());
}

std::ptrdiff_t count_slashes(std::string_view path) { return std::ranges::count(path, '/'); }

/// The line ends up in `ZEB/Repository`, where it must not lead out of the repository.
void check_repository_line(std::string_view line) {
  const int levels_up =
      pathname_levels(tidy_path(path_below(line, root().directory).value_or(line)));
  if (levels_up > 0 || line.find('\0') != std::string_view::npos) refuse_path(line);
}

}  // namespace

bool exporting() { return settings().command_name == "export"; }

Target ResponseDirectory::call_in_directory(std::string_view argument, Subject subject) {
  const std::string line = connection_.read_line();
  check_repository_line(line);
  const std::string_view with_slash = argument.substr(0, argument.rfind('/') + 1);
  const std::string directory = tidy_path(with_slash);
  Target target{.file = line.substr(line.rfind('/') + 1)};
  target.path = concat(with_slash, target.file);

  check(directory, target, subject);
  scope_.pruning.add_prune_candidate(directory);
  if (entered_ != directory) enter(directory, repository_of(line));
  if (entries_) target.entries = &*entries_;
  return target;
}

void ResponseDirectory::check(const std::string& directory, const Target& target,
                              Subject subject) const {
  if (subject == Subject::file && !is_plain_name(target.file)) refuse_path(target.path);
  if (entered_ == directory && entered_is_permitted_) return;
  // Of the directory around a file that the user named, nothing else is open to the server.
  if (subject == Subject::file && scope_.guard.is_named_working_file(target.path)) return;
  if (subject == Subject::notification && scope_.notifying.contains(directory)) return;
  scope_.guard.check(directory);
}

ResponseDirectory::Repository ResponseDirectory::repository_of(std::string_view line) const {
  const MaybeString& top = scope_.toplevel_repos;
  const bool below_top = top && line.starts_with(*top + "/");
  if (below_top) line.remove_prefix(top->size() + 1);
  const auto slash = line.rfind('/');
  return {.directory = std::string(slash == std::string_view::npos ? "." : line.substr(0, slash)),
          .below_top = below_top};
}

std::string ResponseDirectory::full_name(const Repository& repository) const {
  return join_path(repository.below_top ? *scope_.toplevel_repos : "", repository.directory);
}

void ResponseDirectory::leave() {
  if (!entered_) return;
  if (entries_) entries_->Entries_Close();
  entries_.reset();
  entered_.reset();
  enter_or_fail(scope_.guard.starting_directory());
}

void ResponseDirectory::enter(const std::string& directory, const Repository& repository) {
  leave();
  const std::string path = directory.empty() ? "." : directory;
  if (!exporting() && repository.below_top && !directory.empty() && !isdir(admin_dir)) {
    Create_Admin({.update_dir = ".", .repository = *scope_.toplevel_repos, .warn = true});
  }
  const bool missing = !file_status(path) && errno == ENOENT;
  if (missing) {
    create_directories(directory, repository);
  } else if (isdir(path) && !isdir(join_path(path, admin_dir))) {
    adopt(path, repository);
  }
  entered_is_permitted_ = scope_.guard.permits(directory);
  enter_or_fail(path);
  entered_ = directory;

  if (exporting()) return;
  entries_ = Entries::Entries_Open(false, path);
  if (missing) {
    entries_->Subdirs_Known();
  } else {
    working_directories(&*entries_);
  }
}

void ResponseDirectory::create_directories(const std::string& directory,
                                           const Repository& repository) const {
  const bool corresponds = count_slashes(repository.directory) >= count_slashes(directory);
  for (std::size_t end = 0; end != std::string::npos;) {
    end = directory.find('/', end + 1);
    const std::string path = directory.substr(0, end);
    if (!mkdir_if_needed(path) || exporting()) continue;

    Repository own = repository;
    if (path != directory && corresponds) {
      error("warning: server is not creating directories one at a time");
      for (auto levels = count_slashes(directory.substr(end)); levels > 0; --levels) {
        own.directory.resize(own.directory.rfind('/'));
      }
    }
    adopt(path, own);
  }
}

/// Makes a directory part of the working copy.
void ResponseDirectory::adopt(const std::string& directory, const Repository& repository) const {
  if (exporting()) return;
  Create_Admin(
      {.directory = directory, .update_dir = directory, .repository = full_name(repository)});
  const std::string name = last_component(directory);
  if (is_plain_name(name)) Subdir_Register(directory_part(directory), name);
}

}  // namespace zeb
