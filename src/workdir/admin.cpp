/*
 * Sets up the `ZEB` directory of a working directory, finds the repository it belongs to, and
 * judges names and directories for other commands. `Name_Repository` runs in three steps: the
 * recorded line is read, made absolute, and held against the root, and a failure in any of them
 * ends the program. The root in use must therefore be set before. The objection functions print
 * nothing; they return a reason or null, and the caller decides what follows.
 */
#include "workdir/admin.h"

#include <algorithm>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/entries.h"

namespace zeb {
namespace {

void write_admin_file(const AdminSetup& setup, const char* file, std::string_view text) {
  const std::string path = join_path(setup.directory, file);
  write_text_file(path, setup.update_dir.empty() ? path : join_path(setup.update_dir, file), text);
}

// Tells three cases apart: no `ZEB` at all, so this is no working copy; a `Repository` file that
// is there but cannot be opened; and a `ZEB` that lacks the file. `reason` is passed in because
// `isdir` may change `errno` before it is used.
[[noreturn]] void fail_to_open_repository_file(int reason, const std::string& directory,
                                               const std::string& update_dir) {
  if (!isdir(join_path(directory, admin_dir))) {
    say_where(update_dir);
    fatal("there is no version here; do '%s checkout' first", settings().program_name.c_str());
  }
  if (reason != ENOENT) {
    fatal(reason, "cannot open %s", join_path(directory, repository_file).c_str());
  }
  say_where(update_dir);
  fatal("*PANIC* administration files missing");
}

std::string read_repository_file(const std::string& directory, const std::string& update_dir) {
  const std::string path = join_path(directory, repository_file);
  File file = File::open(path, Mode::binary);
  if (!file) fail_to_open_repository_file(errno, directory, update_dir);
  const MaybeString contents = file.read_all();
  if (!contents || contents->empty()) {
    // An empty file leaves no system error to report, hence the 0.
    const int reason = contents ? 0 : errno;
    say_where(update_dir);
    fatal(reason, "cannot read %s", repository_file);
  }
  // The contents are already in hand, so a failure to close is only reported.
  if (!file.close()) error(errno, "cannot close %s", path.c_str());
  // Only the first line counts. The contents are not empty here, so there is one.
  std::string line(split_lines(*contents).front());
  // Every use of the path would end at the null byte, and so name another directory.
  if (line.find('\0') != std::string::npos) {
    say_where(update_dir);
    fatal("cannot read %s: it holds a null byte", repository_file);
  }
  return line;
}

/// The path that `.` and `..` spell out by their text alone; a `..` at the top goes nowhere.
std::string lexical_path(std::string_view path) {
  // `/r/a/../../../b` gives `/b`: the first two `..` take away `a` and `r`, the third finds
  // nothing to take. The disk is not asked, so a link on the way is not followed.
  Arguments kept;
  for (std::string& name : path_components(path)) {
    if (name != "..") {
      kept.push_back(std::move(name));
    } else if (!kept.empty()) {
      kept.pop_back();
    }
  }
  return concat(slashify(path).starts_with('/') ? "/" : "", join(kept, '/'));
}

/// The recorded line as a path, with the root in front of a relative one.
std::string named_repository(const std::string& recorded, const std::string& update_dir) {
  if (isabsolute(recorded)) return Sanitize_Repository_Name(recorded);
  // A record such as `../x` would climb out of the root once joined to it, so it is refused before
  // that.
  if (path_below(recorded, "..")) {
    say_where(update_dir);
    error("`..'-relative repositories are not supported.");
    fatal("illegal source repository");
  }
  if (root().original.empty()) {
    say_where(update_dir);
    error("must set the ZEBROOT environment variable\n");
    error("or specify the '-d' option to %s.", settings().program_name.c_str());
    fatal("illegal repository setting");
  }
  // With the root `/r`, the record `mod/sub` gives `/r/mod/sub`, and `.` gives `/r/.`, which is
  // cut to `/r`.
  return Sanitize_Repository_Name(concat(root().directory, "/", recorded));
}

/// What lies below the root, as its text says or else as the disk does: the root may have more
/// than one name, as through a link to it.
std::optional<std::string> part_below_root(const std::string& repository) {
  const std::string path = lexical_path(repository);
  const std::string top = lexical_path(root().directory);
  // If the root `/r` is a link to `/disk/r`, the record `/disk/r/mod` does not match by its text,
  // but the real paths below give `mod`.
  if (auto below = path_below(path, top)) return std::string(*below);
  const MaybeString real = real_path(repository);
  const MaybeString real_top = real_path(root().directory);
  // A path that cannot be resolved counts as outside the root, which `below_root` makes fatal.
  if (!real || !real_top) return std::nullopt;
  const auto below = path_below(*real, *real_top);
  return below ? std::optional<std::string>(*below) : std::nullopt;
}

/// A working copy may come from anyone, and what it records must not lead a command to write
/// outside the repository. A remote repository is the server's to guard. A repository below the
/// root is spelled from the root as the root is spelled, so that it reads as below it.
std::string below_root(std::string repository, const std::string& update_dir) {
  // Without a root there is nothing to compare with, and the path stays as it was recorded.
  if (root().original.empty() || root().is_remote()) return repository;
  const std::optional<std::string> below = part_below_root(repository);
  if (!below) {
    say_where(update_dir);
    error("%s names %s, which is not below the root %s", repository_file, repository.c_str(),
          root().directory.c_str());
    fatal("illegal source repository");
  }
  const std::optional<std::string_view> as_spelled = path_below(repository, root().directory);
  // Under the root `/r`, `/r/b` is returned as it stands. `/r/a/../b` is below the root too, but
  // its rest `a/../b` differs from the plain `b`, so it is spelled anew as `/r/b`.
  if (as_spelled && lexical_path(*as_spelled) == *as_spelled) return repository;
  return Sanitize_Repository_Name(join_path(root().directory, *below));
}

bool has_pending_removal(const std::string& directory) {
  // `Entries_Open` takes no path and works on the current directory, hence the change of
  // directory. `outer` has to be made before it, while the directory to return to is still the
  // current one.
  const saved_dir outer;
  if (!change_directory(directory)) {
    fatal(errno, "cannot change directory to %s", directory.c_str());
  }
  const Entries entries = Entries::Entries_Open();
  // A version with a minus sign in front, such as `-1.3`, marks a file whose removal is not
  // committed yet.
  return std::ranges::any_of(entries.all(),
                             [](const auto& node) { return node.data.version.starts_with('-'); });
}

}  // namespace

bool Create_Admin(const AdminSetup& setup) {
  if (settings().noexec) return true;
  const std::string repository = Sanitize_Repository_Name(setup.repository);
  // Checked before anything is made, so that a refused name leaves no half-made `ZEB` behind.
  if (const char* objection = repository_name_objection(repository)) {
    fatal("cannot record the repository %s in %s: %s", repository.c_str(),
          join_path(setup.update_dir, repository_file).c_str(), objection);
  }
  const char* shown = setup.update_dir.c_str();
  // Making the directory is itself the test for an earlier one. Of two processes that try at the
  // same moment only one succeeds, and only that one goes on to write the files.
  if (!create_directory(join_path(setup.directory, admin_dir))) {
    if (errno == EEXIST && setup.shared) return false;
    // An existing `ZEB` is fatal even with `warn`, which covers only the other failures.
    if (errno == EEXIST) fatal("there is a version in %s already", shown);
    if (!setup.warn) fatal(errno, "cannot make directory %s in %s", admin_dir, shown);
    error(errno, "warning: cannot make directory %s in %s", admin_dir, shown);
    return false;
  }
  Create_Root(setup.directory, root().original);
  // The root itself is recorded as `/r/.`; reading it back removes the `/.` again.
  write_admin_file(setup, repository_file,
                   repository + (repository == root().directory ? "/.\n" : "\n"));
  write_admin_file(setup, entries_file, "");
  WriteTag(setup.directory, setup.sticky);
  return true;
}

const char* repository_name_objection(std::string_view name) {
  // A line feed would break the line wherever it stands, a carriage return only at the end, so
  // `a\rb` passes.
  if (name.find('\n') != std::string_view::npos) return "the name holds a line feed";
  return name.ends_with('\r') ? "the name ends in a carriage return" : nullptr;
}

const char* repository_path_objection(std::string_view path) {
  for (const std::string& name : path_components(path)) {
    if (const char* objection = repository_name_objection(name)) return objection;
  }
  return nullptr;
}

const char* admin_dir_objection(std::string_view path) {
  const bool leads_into = std::ranges::any_of(path_components(path), is_admin_dir);
  return leads_into ? "the name ZEB is reserved" : nullptr;
}

const char* made_directory_objection(std::string_view path, bool working_directory) {
  const Arguments names = path_components(path);
  // An empty path or one that ends in `..` names no new directory, so there is nothing to object
  // to.
  if (names.empty() || names.back() == "..") return nullptr;
  if (const char* objection = admin_dir_objection(names.back())) return objection;
  return working_directory ? repository_name_objection(names.back()) : nullptr;
}

void make_static() { write_text_file(static_file, static_file, ""); }

std::string Name_Repository(const std::string& directory, const std::string& update_dir) {
  const std::string recorded = read_repository_file(directory, update_dir);
  return below_root(named_repository(recorded, update_dir), update_dir);
}

std::string description_file(const std::string& file) { return concat(admin_dir, "/", file, ",t"); }

std::string emptydir_name() {
  std::string path = admin_file_path(empty_dir);
  // Another process may make the directory between the test and the attempt; `EEXIST` then means
  // that it is there, as wanted.
  if (!isfile(path) && !make_shared_directory(path) && errno != EEXIST) {
    fatal(errno, "cannot create %s", path.c_str());
  }
  return path;
}

// Whatever cannot be determined counts as not empty, so that a directory is not pruned on a guess.
// `absence` only decides whether a missing directory is reported; the answer is false either way.
bool isemptydir(const std::string& directory, Absence absence) {
  const DirectoryListing listing = list_directory(directory);
  if (listing.open_error != 0) {
    if (absence == Absence::reported || listing.open_error != ENOENT) {
      error(listing.open_error, "cannot open directory %s for empty check", directory.c_str());
    }
    return false;
  }
  const auto is_content = [](const DirectoryEntry& entry) { return entry.name != admin_dir; };
  // One entry besides `ZEB` settles the matter, even if the listing broke off later. Only a
  // listing without such an entry needs to be complete, so the read error is looked at afterwards.
  if (std::ranges::any_of(listing.entries, is_content)) return false;
  if (listing.read_error != 0) {
    error(listing.read_error, "cannot read directory %s", directory.c_str());
    return false;
  }
  // At this point there is at most a `ZEB`. Without one there are no entries to read, and the
  // check for removals is skipped.
  return listing.entries.empty() || !has_pending_removal(directory);
}

}  // namespace zeb
