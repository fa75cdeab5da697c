#include "workdir/walk_targets.h"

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

Arguments default_directories(const WalkOptions& options) {
  if (!options.which.local || isdir(admin_dir)) return {"."};
  Arguments found = working_directories(nullptr);
  if (found.empty()) {
    say_where(options.update_dir);
    fatal("there is no version here; run '%s checkout' first", settings().program_name.c_str());
  }
  return found;
}

/// Whether a name that the working directory lacks is that of a directory in its repository.
bool is_only_in_repository(const std::string& directory, const std::string& name,
                           const WalkOptions& options) {
  if (!options.which.local || root().is_remote() || !isdir(admin_dir)) return false;
  const std::string shown = join_path(options.update_dir, directory);
  return isdir(join_path(Name_Repository(directory, shown), name));
}

/// The name without the separators that add nothing, as in `sub//` from a shell's completion,
/// which would otherwise show in every path that the walk reports. A leading `//` may name a
/// network share, and stays.
std::string tidy(std::string_view name) {
  std::string tidied;
  for (const char c : slashify(strip_trailing_slashes(name))) {
    if (c != '/' || tidied.size() < 2 || !tidied.ends_with('/')) tidied += c;
  }
  return tidied;
}

void add_target(WalkTargets& targets, const std::string& argument, const WalkOptions& options) {
  const std::string name = tidy(argument);
  if (isdir(name)) {
    targets.directories.addnode(name);
    return;
  }
  std::string directory = directory_part(name);
  if (directory.empty()) directory = ".";
  const std::string file = last_component(name);
  if (!isfile(options.which.local ? name : name + ",v")) {
    if (!isdir(directory)) fatal("no such directory `%s'", directory.c_str());
    if (is_only_in_repository(directory, file, options)) {
      targets.directories.addnode(name);
      return;
    }
  }
  targets.files.addnode(directory);
  targets.files.findnode(directory)->addnode(file);
}

}  // namespace

WalkTargets find_walk_targets(const WalkOptions& options) {
  WalkTargets targets;
  for (const std::string& name : options.names) add_target(targets, name, options);
  if (options.names.empty()) {
    for (const std::string& name : default_directories(options)) targets.directories.addnode(name);
  }
  return targets;
}

}  // namespace zeb
