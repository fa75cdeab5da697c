#include "workdir/find_names.h"

#include <algorithm>

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/layout.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

using Kind = DirectoryEntry::Kind;

constexpr std::size_t suffix_length = 2;

bool is_rcs_file_name(std::string_view name) {
  return name.ends_with(",v") || name.ends_with(",V");
}

/// A listing that lacks some names would pass for a whole one, so any failure is fatal.
std::vector<DirectoryEntry> list_repository(const std::string& directory, Absence absence) {
  DirectoryListing listing = list_directory(directory);
  if (listing.open_error == ENOENT && absence == Absence::allowed) return {};
  if (listing.open_error != 0) {
    fatal(listing.open_error, "cannot open directory %s", directory.c_str());
  }
  if (listing.read_error != 0) {
    fatal(listing.read_error, "cannot read directory %s", directory.c_str());
  }
  return std::move(listing.entries);
}

void find_rcs(Arguments& names, const std::string& directory, Absence absence) {
  for (DirectoryEntry& found : list_repository(directory, absence)) {
    if (found.name.size() <= suffix_length || !is_rcs_file_name(found.name)) continue;
    found.name.resize(found.name.size() - suffix_length);
    names.push_back(std::move(found.name));
  }
}

void find_entries(Arguments& names, const Entries& entries, Entnode::Kind kind) {
  for (const auto& [name, entry] : entries.all()) {
    if (entry.kind == kind) names.push_back(name);
  }
}

/// Whether a directory of this name is none of zeb's own, and not yet among the entries.
bool is_new_subdirectory(const std::string& name, const Entries* entries) {
  return !is_rcs_file_name(name) && name != attic_dir && name != master_lock_name &&
         name != admin_dir && !(entries && entries->all().contains(name));
}

Arguments scan_for_working_directories(const Entries* entries) {
  const DirectoryListing listing = list_directory(".");
  if (listing.open_error != 0 || listing.read_error != 0) {
    fatal(std::max(listing.open_error, listing.read_error), "cannot open current directory");
  }
  Arguments names;
  for (const auto& [name, kind] : listing.entries) {
    if (kind != Kind::directory || !is_new_subdirectory(name, entries)) continue;
    if (isdir(join_path(name, admin_dir))) names.push_back(name);
  }
  std::ranges::sort(names);
  return names;
}

Arguments recorded_directories(Entries& entries) {
  if (!entries.subdirs_known()) {
    const Arguments found = scan_for_working_directories(&entries);
    for (const std::string& name : found) entries.Subdir_Register(name);
    if (found.empty()) entries.Subdirs_Known();
  }
  Arguments names;
  find_entries(names, entries, Entnode::Kind::subdirectory);
  return names;
}

Arguments working_directories(Entries* entries) {
  if (entries) return recorded_directories(*entries);
  if (!isfile(entries_file)) return scan_for_working_directories(nullptr);
  Entries opened = Entries::Entries_Open();
  Arguments names = recorded_directories(opened);
  opened.Entries_Close();
  return names;
}

void find_dirs(Arguments& names, const std::string& repository, const Entries* entries) {
  for (const auto& [name, kind] : list_repository(repository, Absence::reported)) {
    if (kind == Kind::file || !is_new_subdirectory(name, entries)) continue;
    const std::string path = join_path(repository, name);
    if (path == admin_file_path(empty_dir)) continue;
    if (kind == Kind::directory || isdir(path)) names.push_back(name);
  }
}

Arguments sorted_set(Arguments names) {
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace

std::vector<std::string> Find_Names(const std::string& repository, const Sources& which,
                                    const Entries* entries) {
  Arguments names;
  if (which.local && entries) find_entries(names, *entries, Entnode::Kind::file);
  if (which.repository && !repository.empty() && !isreadable(static_file)) {
    find_rcs(names, repository, Absence::reported);
    if (which.attic) find_rcs(names, join_path(repository, attic_dir), Absence::allowed);
  }
  return sorted_set(std::move(names));
}

std::vector<std::string> Find_Directories(const std::string& repository, const Sources& which,
                                          Entries* entries) {
  Arguments names = which.local ? working_directories(entries) : Arguments{};
  if (which.repository && !repository.empty()) find_dirs(names, repository, entries);
  return sorted_set(std::move(names));
}

}  // namespace zeb
