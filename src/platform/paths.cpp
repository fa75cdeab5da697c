#include "platform/paths.h"

#include <fnmatch.h>

#include <algorithm>

#include "platform/hosts/conventions.h"

namespace zeb {
namespace {

std::string_view separators() { return host.folded_names ? "/\\" : "/"; }

bool starts_with_separator(std::string_view path) {
  return !path.empty() && separators().find(path.front()) != std::string_view::npos;
}

/// Where the last component begins.
std::size_t last_component_offset(std::string_view path) {
  const auto separator = path.find_last_of(separators());
  return separator == 0 || separator == std::string_view::npos ? 0 : separator + 1;
}

/// Whether an end of a pattern rules out the same end of a name.
bool ends_differ(char of_pattern, char of_name) {
  const bool special = of_pattern == '*' || of_pattern == '?' || of_pattern == '[' ||
                       of_pattern == ']' || of_pattern == '\\';
  return !special && fold(of_pattern) != fold(of_name);
}

}  // namespace

const char* null_device() { return host.null_device; }

bool isabsolute(std::string_view path) {
  const bool has_drive =
      host.drive_letters && path.size() >= 2 && is_letter(path[0]) && path[1] == ':';
  return starts_with_separator(path.substr(has_drive ? 2 : 0));
}

std::string slashify(std::string_view path) {
  return host.folded_names ? replace_all(path, "\\", "/") : std::string(path);
}

std::string last_component(std::string_view path) {
  return slashify(path.substr(last_component_offset(path)));
}

std::string directory_part(std::string_view path) {
  const std::size_t offset = last_component_offset(path);
  return slashify(path.substr(0, offset == 0 ? 0 : offset - 1));
}

std::string join_path(std::string_view directory, std::string_view name) {
  return directory.empty() ? std::string(name) : concat(directory, "/", name);
}

std::string strip_trailing_slashes(std::string_view path) {
  return std::string(
      path.substr(0, std::max<std::size_t>(trim_right(path, separators()).size(), 1)));
}

Arguments path_components(std::string_view path) {
  Arguments components = line2argv(path, separators());
  std::erase(components, ".");
  return components;
}

std::optional<std::string_view> path_below(std::string_view path, std::string_view directory) {
  directory = trim_right(directory, separators());
  if (!path.starts_with(directory)) return std::nullopt;
  path.remove_prefix(directory.size());
  if (!path.empty() && !starts_with_separator(path)) return std::nullopt;
  return trim_left(path, separators());
}

int pathname_levels(std::string_view path) {
  int level = 0;
  int highest = 0;
  while (!path.empty()) {
    const std::string_view component = take_until(path, separators());
    if (component == "..") {
      highest = std::max(highest, ++level);
    } else if (component != ".") {
      --level;
    }
  }
  return highest;
}

int fncmp(std::string_view a, std::string_view b) {
  return host.folded_names ? fnfold(a).compare(fnfold(b)) : a.compare(b);
}

bool same_file_name(std::string_view a, std::string_view b) { return fncmp(a, b) == 0; }

std::string fnfold(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = fold(c);
  return folded;
}

bool matches_pattern(const std::string& pattern, const std::string& name) {
  // Most names are tried against dozens of patterns, and this settles nearly all of them.
  if (!pattern.empty() && !name.empty() &&
      (ends_differ(pattern.front(), name.front()) || ends_differ(pattern.back(), name.back()))) {
    return false;
  }
  if (!host.folded_names) return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
  return fnmatch(slashify(pattern).c_str(), slashify(name).c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace zeb
