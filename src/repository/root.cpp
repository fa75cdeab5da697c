/*
 * Takes the text of a root apart, keeps the root in use, and reads and writes the record of it in
 * a working directory. Parsing cuts pieces off the front of one view: the method first, then, for
 * a remote root, the user and the host; what is left is the directory, and the whole is judged at
 * the end. The path helpers read the shared root, so it has to be set before they are called.
 */
#include "repository/root.h"

#include <algorithm>
#include <array>

#include "base/messages.h"
#include "base/output.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"
#include "repository/layout.h"

namespace zeb {
namespace {

constexpr const char* root_file = "ZEB/Root";

constexpr std::array<std::pair<std::string_view, Method>, 6> method_words = {{
    {"local", Method::local},
    {"server", Method::server},
    {"pserver", Method::pserver},
    {"kserver", Method::kserver},
    {"gserver", Method::gserver},
    {"ext", Method::ext},
}};

Root root_in_use;

bool holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

/// Removes the method part, if there is one, from `rest`.
std::optional<Method> take_method(std::string_view& rest, const std::string& text) {
  // With no colon in front, a colon further on still makes the root remote: `host:/r` counts as
  // `server`, `/r` as `local`.
  if (!rest.starts_with(':')) return holds(rest, ':') ? Method::server : Method::local;
  rest.remove_prefix(1);
  // A second colon must end the method word. `:ext:host:/r` leaves `host:/r` in `rest`, while
  // `:local/r` is refused.
  if (!holds(rest, ':')) {
    error("bad ZEBroot: %s", text.c_str());
    return std::nullopt;
  }
  const std::string_view word = take_until(rest, ":");
  for (const auto& [name, method] : method_words) {
    if (name == word) return method;
  }
  error("unknown method in ZEBroot: %s", text.c_str());
  return std::nullopt;
}

/// Removes the user or the host part from `rest`. An empty part is no part.
MaybeString take_part(std::string_view& rest, char end) {
  // Without its end character nothing is cut, so `host:/r` has no user and is still whole when the
  // host is taken. In `@host:/r` the empty user is cut off all the same.
  if (!holds(rest, end)) return std::nullopt;
  const std::string_view part = take_until(rest, {&end, 1});
  return part.empty() ? std::nullopt : MaybeString(part);
}

/// Says what is wrong with a root, if anything.
bool is_usable(const Root& root) {
  const char* text = root.original.c_str();
  // This one ends the program, while the objections below are reported and make `parse_zebroot`
  // return nothing.
  if (!root.is_remote() && !isabsolute(root.directory)) {
    fatal("ZEBROOT %s must be an absolute pathname", root.directory.c_str());
  }
  if (root.username && !root.hostname) {
    error("missing hostname in ZEBROOT: %s", text);
  } else if (root.method == Method::kserver || root.method == Method::gserver) {
    error("Your ZEBROOT is set for a %s access method",
          root.method == Method::kserver ? "kerberos" : "GSSAPI");
    error("but your ZEB executable doesn't support it");
    error("(%s)", text);
  } else if (root.is_remote() && !root.hostname) {
    error("didn't specify hostname in ZEBROOT: %s", text);
  } else if (root.directory.empty()) {
    error("missing directory in ZEBROOT: %s", text);
  } else if (holds(root.original, '\n') || strip_trailing_slashes(root.original).ends_with('\r')) {
    // `ZEB/Root` is read up to its line's end, which may be a carriage return and a line feed;
    // and a directory's name is its path without slashes at the end.
    error("ZEBROOT must not hold a line feed or end in a carriage return: %s", text);
  } else {
    return true;
  }
  return false;
}

}  // namespace

const Root& root() { return root_in_use; }

void set_root(Root root) { root_in_use = std::move(root); }

void set_local_zebroot(const std::string& directory) {
  set_root({.original = directory, .directory = directory});
}

std::optional<Root> parse_zebroot(const std::string& text) {
  std::string_view rest = text;
  const auto method = take_method(rest, text);
  if (!method) return std::nullopt;
  Root root{.original = text, .method = *method};
  if (root.is_remote()) {
    // The user goes first, or the host of `ann@host:/r` would be `ann@host`. A local root is not
    // split at all: `:local:/a:b` keeps the directory `/a:b`.
    root.username = take_part(rest, '@');
    root.hostname = take_part(rest, ':');
  }
  root.directory = rest;
  if (!is_usable(root)) return std::nullopt;
  return root;
}

MaybeString Name_Root(const std::string& directory, const std::string& update_dir) {
  File file = File::open(join_path(directory, root_file), Mode::binary);
  if (!file) return std::nullopt;
  const MaybeString contents = file.read_all();
  if (!contents || contents->empty()) {
    // An empty file is no system error, so it is reported with 0 and not with a leftover `errno`.
    const int reason = contents ? 0 : errno;
    say_where(update_dir);
    error(reason, "cannot read %s", root_file);
    error("please correct this problem");
    return std::nullopt;
  }
  const std::string line(split_lines(*contents).front());
  // Text with a colon may name another host, so it is accepted without a look at the disk. A plain
  // path must be a directory that exists.
  if (holds(line, ':') || (isabsolute(line) && isdir(line))) return strip_trailing_slashes(line);

  say_where(update_dir);
  if (isabsolute(line)) {
    error("ignoring %s because it specifies a non-existent repository %s", root_file, line.c_str());
  } else {
    error("ignoring %s because it does not contain an absolute pathname.", root_file);
  }
  return std::nullopt;
}

void Create_Root(const std::string& directory, const std::string& text) {
  const std::string path = join_path(directory, root_file);
  write_text_file(path, path, text + "\n");
}

std::string admin_file_path(std::string_view name) {
  return concat(root().directory, "/", admin_module, "/", name);
}

std::string Short_Repository(std::string_view repository) {
  return std::string(path_below(repository, root().directory).value_or(repository));
}

std::string Sanitize_Repository_Name(std::string_view repository) {
  std::string name = strip_trailing_slashes(repository);
  // The slashes have to go first, so that `/r/./` becomes `/r/.` and then `/r`.
  if (slashify(name).ends_with("/.")) name.resize(name.size() - 2);
  return name;
}

bool AllowedRoots::root_allow_ok(std::string_view root) const {
  if (roots_.empty()) {
    zeb_output("error 0 Server configuration missing --allow-root in inetd.conf\n");
    error_exit();
  }
  // The text must match exactly: where `/r` is allowed, `/r/` is not.
  return std::find(roots_.begin(), roots_.end(), root) != roots_.end();
}

}  // namespace zeb
