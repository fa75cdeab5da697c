/*
 * Sorts the names in the current directory into those worth reporting and those to pass over. A
 * name is held against two lists of patterns: a lasting one, filled by ign_setup and ign_add, and
 * one that enter_directory reads afresh for each directory. A lone `!` empties the list it is read
 * into, and in a directory's file it also silences the lasting list there. ExcludedDirectories is
 * separate and compares paths, not patterns.
 */
#include "workdir/ignore.h"

#include <algorithm>

#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/users.h"
#include "repository/layout.h"
#include "repository/root.h"

namespace zeb {
namespace {

constexpr const char* ignore_file = ".zebignore";

constexpr std::string_view ign_default =
    ". .. core RCSLOG tags TAGS RCS SCCS .make.state .nse_depinfo #* .#* zeblog.* ,* ZEB ZEB.adm "
    ".del-* *.a *.olb *.o *.obj *.so *.Z *~ *.old *.elc *.ln *.bak *.BAK *.orig *.rej *.exe _$* *$";

std::string read_patterns(const std::string& path) { return read_optional_file(path).value_or(""); }

/// Returns whether a `!` cleared the list.
bool add_patterns(Arguments& list, std::string_view text) {
  // Just the words after the last `!` survive: `a ! b` leaves `b` and returns true.
  bool cleared = false;
  for (std::string& word : line2argv(text, white_space)) {
    if (word == "!") {
      list.clear();
      cleared = true;
    } else {
      list.push_back(std::move(word));
    }
  }
  return cleared;
}

bool any_matches(const Arguments& patterns, const std::string& name) {
  return std::ranges::any_of(
      patterns, [&](const std::string& pattern) { return matches_pattern(pattern, name); });
}

/// Once the subdirectories are recorded, one without an entry is a stranger, `ZEB` or not.
bool is_working_subdirectory(const DirectoryEntry& found, const Entries* entries) {
  if (found.kind == DirectoryEntry::Kind::file) return false;
  if (entries && entries->subdirs_known()) {
    const Entnode* entry = entries->find(found.name);
    if (!entry || entry->kind != Entnode::Kind::subdirectory) return false;
  }
  return isdir(join_path(found.name, admin_dir));
}

}  // namespace

IgnoreList IgnoreList::ign_setup() {
  IgnoreList list;
  // The order counts, because a `!` in a later source drops the patterns of the earlier ones.
  list.ign_add(ign_default);
  if (!root().is_remote()) list.ign_add(read_patterns(admin_file_path("zebignore")));
  if (const auto home = get_homedir()) list.ign_add(read_patterns(join_path(*home, ignore_file)));
  list.ign_add(environment("ZEBIGNORE").value_or(""));
  return list;
}

void IgnoreList::ign_add(std::string_view patterns) {
  // Set but not reset, so a later call without `!` does not take it back.
  if (add_patterns(patterns_, patterns)) inhibit_server_ = true;
}

void IgnoreList::enter_directory() {
  directory_patterns_.clear();
  // Assigned even when there is no `!`, which lifts the suspension that the previous directory may
  // have left.
  suspended_ = add_patterns(directory_patterns_, read_patterns(ignore_file));
}

bool IgnoreList::ign_name(const std::string& name) const {
  return (!suspended_ && any_matches(patterns_, name)) || any_matches(directory_patterns_, name);
}

std::vector<std::string> IgnoreList::ignore_files(const NameList& known, const Entries* entries) {
  DirectoryListing listing = list_directory(".");
  // Has to precede the loop, as ign_name relies on the patterns and the suspension set here.
  enter_directory();
  std::vector<std::string> unknown;
  for (DirectoryEntry& found : listing.entries) {
    if (findnode_fn(known, found.name) || ign_name(found.name)) continue;
    if (!is_working_subdirectory(found, entries)) unknown.push_back(std::move(found.name));
  }
  std::ranges::sort(unknown);
  return unknown;
}

bool ExcludedDirectories::ignore_directory(std::string_view path) const {
  return std::ranges::any_of(
      paths_, [&](const std::string& excluded) { return path_below(path, excluded).has_value(); });
}

}  // namespace zeb
