/*
 * Gives the commands common pieces for walking directories, running filters and vetting names. The
 * directory helpers depend on the process's current directory: `enter_repository` must succeed
 * before the walk that `repository_walk` describes is started, since that walk begins where the
 * process stands. The filter and name checks report a refusal through their result, a nonzero
 * status or a non-null text, and leave it to the caller to act on it.
 */
#include "commands/shared.h"

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "rcs/rcsnode.h"
#include "repository/layout.h"
#include "workdir/admin.h"

namespace zeb {

void refuse_quiet_option() {
  fatal("-q or -Q must be specified before \"%s\"", settings().command_name.c_str());
}

// The announcer is built once and kept in the returned function. The directory is looked up by its
// bare name, so the caller must be in its parent at that moment.
std::function<DirectoryAction(const Subdirectory&)> announce_if_present(const char* activity) {
  return [enter = announce(activity)](const Subdirectory& directory) {
    return isdir(directory.name) ? enter(directory) : DirectoryAction::skip_all;
  };
}

bool is_excluded(const Subdirectory& directory, const ExcludedDirectories& excluded) {
  if (!excluded.ignore_directory(directory.update_dir)) return false;
  announce("Ignoring")(directory);
  return true;
}

bool enter_repository(const ModulePart& part) {
  if (change_directory(part.repository)) return true;
  error(errno, "cannot chdir to %s", part.repository.c_str());
  return false;
}

// `update_dir` is the path shown to the user, not the one in the repository: directory `mod` with
// subpath `src` gives `mod/src`, and an empty subpath gives `mod` alone.
WalkOptions repository_walk(const ModulePart& part, bool local, bool attic) {
  return {
      .names = part.files,
      .local = local,
      .which = {.local = false, .repository = true, .attic = attic},
      .lock = WalkLock::read,
      .update_dir = part.subpath.empty() ? part.directory : join_path(part.directory, part.subpath),
      .parse_rcs = true};
}

void suggest_commit(const char* verb, int files) {
  if (files == 0) return;
  error("use '%s commit' to %s %s permanently", settings().program_name.c_str(), verb,
        files == 1 ? "this file" : "these files");
}

int run_check_filter(const std::string& filter, const Arguments& arguments,
                     void (*missing)(int errnum, const char* program)) {
  // The first word names the program: `/opt/check -v` gives `/opt/check`. Without white space the
  // search finds nothing and the whole filter is taken.
  const std::string program = filter.substr(0, filter.find_first_of(white_space));
  // Only an absolute path is tested beforehand; another name is left for `run_exec` to find. A
  // missing program counts as an objection.
  if (isabsolute(program) && !isfile(program)) {
    missing(errno, program.c_str());
    return 1;
  }
  CommandLine command = run_setup(filter);
  for (const std::string& argument : arguments) command.run_arg(argument);
  const int status = run_exec(command, {.always = true});
  // A filter that never ran has approved nothing, and must not cancel another's objection.
  if (status < 0) error(errno, "cannot exec %s", program.c_str());
  return status < 0 ? 1 : status;
}

const char* name_objection(std::string_view name, DirectoryEntry::Kind kind) {
  if (name.find('\n') != std::string_view::npos) return "the name holds a line feed";
  // A file's name never ends a line that zeb reads back; a directory's ends `ZEB/Repository`.
  if (kind == DirectoryEntry::Kind::directory) {
    if (const char* objection = repository_name_objection(name)) return objection;
  }
  const bool is_directory = kind == DirectoryEntry::Kind::directory;
  const bool like_attic = is_directory && same_file_name(name, attic_dir);
  // In the repository, a name that ends so is taken for an RCS file.
  const bool like_rcs_file = is_directory && to_lower(name).ends_with(rcs_suffix);
  // Files and directories alike are refused this prefix, in upper or lower case: `#ZEB.x` is
  // reserved too.
  const bool like_lock = to_lower(name).starts_with("#zeb.");
  const bool reserved = like_attic || like_rcs_file || like_lock || is_admin_dir(name);
  return reserved ? "the name is reserved" : nullptr;
}

}  // namespace zeb
