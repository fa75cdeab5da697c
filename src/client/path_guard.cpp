#include "client/path_guard.h"

#include <algorithm>

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "repository/layout.h"

namespace zeb {
namespace {

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool enters_admin_dir(std::string_view path) {
  return std::ranges::any_of(split(path, '/'), is_admin_dir);
}

/// Explains why a project cannot have a directory of that name, if that is what `path` is about.
void refuse_admin_dir(std::string_view path) {
  std::size_t end = 0;
  for (const std::string_view name : split(path, '/')) {
    end += name.size() + 1;
    if (!is_admin_dir(name)) continue;
    error("cannot create a directory named %s", std::string(path.substr(0, end - 1)).c_str());
    error("because ZEB uses \"%s\" for its own uses", admin_dir);
    fatal("rename the directory and try again");
  }
}

}  // namespace

std::string tidy_path(std::string_view path) {
  return concat(slashify(path).starts_with('/') ? "/" : "", join(path_components(path), '/'));
}

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && !is_admin_dir(name) && !holds_nul(name) &&
         slashify(name).find('/') == std::string::npos;
}

void refuse_path(std::string_view path) {
  fatal("protocol error: the server may not touch `%s'",
        replace_all(path, std::string(1, '\0'), "\\0").c_str());
}

void PathGuard::start_here() {
  const MaybeString here = xgetwd();
  if (!here) fatal(errno, "could not get working directory");
  start_ = *here;
}

void PathGuard::allow(std::string_view path) {
  const std::string tidy = tidy_path(path);
  const auto is_exactly_admin_dir = [](std::string_view name) { return name == admin_dir; };
  if (std::ranges::none_of(split(tidy, '/'), is_exactly_admin_dir)) named_.addnode(tidy);
}

bool PathGuard::is_named_working_file(std::string_view path) const {
  const std::string tidy = tidy_path(path);
  return findnode_fn(named_, tidy) && isdir(absolute(join_path(directory_part(tidy), admin_dir)));
}

/// The longest start of a tidy path that the user named, or else the starting directory (empty).
MaybeString PathGuard::base_of(const std::string& path) const {
  for (std::string base = path; !base.empty(); base = directory_part(base)) {
    if (findnode_fn(named_, base)) return base;
  }
  return isabsolute(path) ? std::nullopt : MaybeString("");
}

bool PathGuard::permits(std::string_view path) const {
  if (holds_nul(path)) return false;
  const std::string tidy = tidy_path(path);
  const MaybeString base = base_of(tidy);
  if (!base) return false;
  std::string reached = *base;
  for (const std::string& name : path_components(tidy.substr(base->size()))) {
    reached = join_path(reached, name);
    if (!is_plain_name(name)) return false;
    if (islink(absolute(reached)) && !link_stays_within(reached, *base)) return false;
  }
  return true;
}

void PathGuard::check(std::string_view path) const {
  if (permits(path)) return;
  refuse_admin_dir(tidy_path(path));
  refuse_path(path);
}

/// A link that leads nowhere could lead anywhere once its target is made.
bool PathGuard::link_stays_within(const std::string& link, const std::string& base) const {
  const MaybeString target = real_path(absolute(link));
  const auto lies_within = [&](const MaybeString& directory) {
    const auto rest = directory ? path_below(*target, *directory) : std::nullopt;
    return rest && !enters_admin_dir(*rest);
  };
  return target && (lies_within(start_) || lies_within(real_path(absolute(base))));
}

std::string PathGuard::absolute(const std::string& path) const {
  return isabsolute(path) ? path : join_path(start_, path);
}

}  // namespace zeb
