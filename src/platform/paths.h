// File names as text, by the host's conventions. Nothing here touches the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/list.h"
#include "base/strings.h"

namespace zeb {

/// The null device, as messages and labels name it.
const char* null_device();

bool isabsolute(std::string_view path);

/// The path with each of the host's separators written as `/`.
std::string slashify(std::string_view path);

/// What follows the last separator; the whole path if its only separator is its first character.
std::string last_component(std::string_view path);

/// What precedes the last component and its separator; empty if there is nothing.
std::string directory_part(std::string_view path);

/// `directory/name`, or the name alone for an empty directory.
std::string join_path(std::string_view directory, std::string_view name);

/// Never strips the first character, so `/` stays.
std::string strip_trailing_slashes(std::string_view path);

/// The names between the separators, without those that lead nowhere: empty ones and `.`.
Arguments path_components(std::string_view path);

/// What is left of `path` below `directory` (empty for the directory itself), or nothing if it
/// lies elsewhere. Whole components count: `/repo2` is not below `/repo`.
std::optional<std::string_view> path_below(std::string_view path, std::string_view directory);

/// How many levels a relative path climbs above its starting directory at its highest.
int pathname_levels(std::string_view path);

/// Orders two file names as the host does; 0 when they name the same file.
int fncmp(std::string_view a, std::string_view b);
bool same_file_name(std::string_view a, std::string_view b);

/// The name in lower case and with `/` for `\`, on every host.
std::string fnfold(std::string_view name);

/// Whether a name matches a shell pattern. Letter case is ignored on every host.
bool matches_pattern(const std::string& pattern, const std::string& name);

/// The node whose key names the same file as `name`, or null.
template <typename T>
auto* findnode_fn(const List<T>& list, std::string_view name) {
  return list.find_alike(name, same_file_name);
}

}  // namespace zeb
