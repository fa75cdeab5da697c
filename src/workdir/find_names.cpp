/*
 * Gathers the names of the files and subdirectories to visit, from the working directory's entries
 * and from the repository's listing. Both finders end in `sorted_set`, so a name known to both
 * sides comes out once. The repository directory is listed at first need and the listing is shared
 * by the two. Asking for subdirectories can also change the entries: where they do not yet tell
 * which exist, the disk is scanned and the result recorded.
 */
#include "workdir/find_names.h"

#include <algorithm>
#include <set>

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

using Kind = DirectoryEntry::Kind;

// The length of `,v`, so that `a.c,v` gives `a.c`.
constexpr std::size_t suffix_length = 2;

bool is_rcs_file_name(std::string_view name) {
  return name.ends_with(",v") || name.ends_with(",V");
}

/// A listing that lacks some names would pass for a whole one, so any failure is fatal.
std::vector<DirectoryEntry> list_repository(const std::string& directory, Absence absence) {
  DirectoryListing listing = list_directory(directory);
  // Only absence is excused, and only if the caller allows it.
  if (listing.open_error == ENOENT && absence == Absence::allowed) return {};
  if (listing.open_error != 0) {
    fatal(listing.open_error, "cannot open directory %s", directory.c_str());
  }
  if (listing.read_error != 0) {
    fatal(listing.read_error, "cannot read directory %s", directory.c_str());
  }
  return std::move(listing.entries);
}

/// Once for each name, though a command may walk through the repository several times.
void warn_of_reserved_name(const char* kind, const std::string& path) {
  static std::set<std::string> warned;
  if (warned.insert(path).second) {
    error("warning: skipping %s%s: the name is reserved", kind, path.c_str());
  }
}

/// A directory that is named like an RCS file is no file of the module, and neither is the RCS
/// file of a `ZEB`, which would be checked out onto zeb's own directory. Neither may stop it.
void find_rcs(Arguments& names, const std::vector<DirectoryEntry>& listing,
              const std::string& directory) {
  for (const auto& [name, kind] : listing) {
    // A file called just `,v` would leave an empty name.
    if (name.size() <= suffix_length || !is_rcs_file_name(name)) continue;
    const std::string path = join_path(directory, name);
    std::string file = name.substr(0, name.size() - suffix_length);
    // A link counts as what it leads to, so it needs a second look.
    if (kind == Kind::directory || (kind == Kind::link && isdir(path))) {
      warn_of_reserved_name("directory ", path);
    } else if (is_admin_dir(file)) {
      warn_of_reserved_name("", path);
    } else {
      names.push_back(std::move(file));
    }
  }
}

void find_entries(Arguments& names, const Entries& entries, Entnode::Kind kind) {
  for (const auto& [name, entry] : entries.all()) {
    if (entry.kind == kind) names.push_back(name);
  }
}

/// Whether a directory of this name is none of zeb's own, and not yet among the entries.
bool is_new_subdirectory(const std::string& name, const Entries* entries) {
  // Without entries, a name is judged by the other tests alone.
  return !is_rcs_file_name(name) && name != attic_dir && name != master_lock_name &&
         name != admin_dir && !(entries && entries->all().contains(name));
}

Arguments scan_for_working_directories(const Entries* entries) {
  const DirectoryListing listing = list_directory(".");
  if (listing.open_error != 0 || listing.read_error != 0) {
    // If one of the two is 0, the larger is the actual error: `max(0, 5)` gives 5.
    fatal(std::max(listing.open_error, listing.read_error), "cannot open current directory");
  }
  Arguments names;
  for (const auto& [name, kind] : listing.entries) {
    // Links are passed over here, whereas `Find_Directories` follows those in the repository.
    if (kind != Kind::directory || !is_new_subdirectory(name, entries)) continue;
    if (isdir(join_path(name, admin_dir))) names.push_back(name);
  }
  std::ranges::sort(names);
  return names;
}

Arguments recorded_directories(Entries& entries) {
  if (!entries.subdirs_known()) {
    const Arguments found = scan_for_working_directories(&entries);
    // Either this or `Subdirs_Known` leads to a line starting with `D` once the entries are
    // written, so the next opening need not scan. Under -n only the list in memory changes.
    for (const std::string& name : found) entries.Subdir_Register(name);
    if (found.empty()) entries.Subdirs_Known();
  }
  Arguments names;
  find_entries(names, entries, Entnode::Kind::subdirectory);
  return names;
}

Arguments sorted_set(Arguments names) {
  // `std::unique` drops only neighbours that are equal, so the names must be sorted first.
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace

Arguments NameFinder::Find_Names() {
  Arguments names;
  if (which_.local && entries_) find_entries(names, *entries_, Entnode::Kind::file);
  // A readable `static_file` shuts out the repository's names and leaves those of the entries.
  if (uses_repository() && !isreadable(static_file)) {
    find_rcs(names, listing(), repository_);
    const auto is_attic = [](const auto& found) { return same_file_name(found.name, attic_dir); };
    // The attic is searched if the caller asks for it or if the directory has a readable
    // `tag_file`.
    if (std::ranges::any_of(listing(), is_attic) && (which_.attic || isreadable(tag_file))) {
      const std::string attic = join_path(repository_, attic_dir);
      // The attic may have gone since the listing was made, which then just means no more names.
      find_rcs(names, list_repository(attic, Absence::allowed), attic);
    }
  }
  return sorted_set(std::move(names));
}

Arguments NameFinder::Find_Directories() {
  Arguments names = which_.local ? working_directories(entries_) : Arguments{};
  if (!uses_repository()) return sorted_set(std::move(names));
  for (const auto& [name, kind] : listing()) {
    // Anything but a plain file is kept for now; `isdir` below settles what is not plainly a
    // directory.
    if (kind == Kind::file || !is_new_subdirectory(name, entries_)) continue;
    const std::string path = join_path(repository_, name);
    if (path == admin_file_path(empty_dir)) continue;
    if (kind == Kind::directory || isdir(path)) names.push_back(name);
  }
  return sorted_set(std::move(names));
}

const std::vector<DirectoryEntry>& NameFinder::listing() {
  // The listing is not renewed, so changes to the repository after the first call do not show.
  if (!listing_) listing_ = list_repository(repository_, Absence::reported);
  return *listing_;
}

Arguments working_directories(Entries* entries) {
  if (entries) return recorded_directories(*entries);
  // Opening the entries would complain of the missing file. The scan alone is used, and nothing is
  // recorded.
  if (!isfile(entries_file)) return scan_for_working_directories(nullptr);
  Entries opened = Entries::Entries_Open();
  Arguments names = recorded_directories(opened);
  // Writes out what the scan may have added. Entries passed in by the caller are left for the
  // caller to close.
  opened.Entries_Close();
  return names;
}

}  // namespace zeb
