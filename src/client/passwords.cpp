#include "client/passwords.h"

#include "base/messages.h"
#include "platform/filesystem.h"
#include "platform/transient.h"
#include "platform/users.h"
#include "repository/root.h"

namespace zeb {
namespace {

constexpr char method_marker = 'A';
constexpr mode_t owner_only = 0600;
constexpr const char* log_in_first = "use \"zeb login\" to log in first";

/// Its own inverse. No printable character becomes a line end or a blank.
constexpr char substitute(char c) {
  const int byte = static_cast<unsigned char>(c);
  if (byte < 32) return c;
  return static_cast<char>((byte < 128 ? 159 : 383) - byte);
}

/// The line's password, if it is this root's.
std::optional<std::string_view> password_in(std::string_view line) {
  const std::string start = root().original + " ";
  if (!line.starts_with(start)) return std::nullopt;
  line.remove_prefix(start.size());
  // A root may hold blanks, so a password further on belongs to a longer one.
  if (line.find(" A") != std::string_view::npos) return std::nullopt;
  return line;
}

MaybeString find_password(std::string_view contents) {
  for (const std::string_view line : split_lines(contents)) {
    if (const auto password = password_in(line)) return std::string(*password);
  }
  return std::nullopt;
}

/// Fatal on failure, since a file that was read in part would be written back in part.
std::string read_passwords(File& file, const std::string& path) {
  MaybeString contents = file.read_all();
  if (!contents) fatal(errno, "cannot read %s", path.c_str());
  return std::move(*contents);
}

/// Puts `new_lines` in place of each of this root's lines, or at the end if it has none.
void rewrite(const std::string& path, std::string_view contents, std::string_view new_lines) {
  const auto status = file_status(path);
  if (status && !S_ISREG(status->st_mode)) fatal("%s is not a regular file", path.c_str());
  Replacement file(real_path(path).value_or(path),
                   ReplacementOptions{.permissions = owner_only, .durable = true});
  if (!file) fatal(errno, "unable to open temp file %s", file.sibling().c_str());
  for (const std::string_view line : split_lines(contents)) {
    file.write(password_in(line) ? std::string(new_lines) : concat(line, "\n"));
  }
  if (!find_password(contents)) file.write(new_lines);
  file.commit();
}

}  // namespace

std::string scramble(std::string_view password) {
  std::string scrambled(1, method_marker);
  for (const char c : password) scrambled += substitute(c);
  return scrambled;
}

std::string descramble(std::string_view scrambled) {
  if (!scrambled.starts_with(method_marker)) fatal("descramble: unknown scrambling method");
  return scramble(scrambled.substr(1)).substr(1);
}

void require_pserver_root(const char* complaint) {
  if (root().method != Method::pserver) {
    error("%s", complaint);
    fatal("ZEBROOT: %s", root().original.c_str());
  }
  if (!root().username) {
    error("ZEBROOT \"%s\" is not fully-qualified.", root().original.c_str());
    fatal("Please make sure to specify \"user@host\"!");
  }
}

std::string construct_zebpass_filename() {
  if (const MaybeString named = environment("ZEB_PASSFILE")) return *named;
  const MaybeString home = get_homedir();
  if (!home) fatal(errno, "could not find out home directory");
  std::string path = *home + "/.zebpass";
  set_permissions(path, owner_only);
  return path;
}

std::string get_zeb_password() {
  if (environment("ZEB_PASSWORD")) error("ZEB_PASSWORD is no longer supported; ignored");
  require_pserver_root("can only call GET_ZEB_PASSWORD  with pserver method");
  const std::string path = construct_zebpass_filename();
  File file = File::open(path, Mode::binary);
  if (!file) {
    error(errno, "could not open %s", path.c_str());
    fatal("%s", log_in_first);
  }
  if (MaybeString contents = file.read_all()) {
    MaybeString password = find_password(*contents);
    wipe(*contents);
    if (password) return std::move(*password);
  } else {
    error(errno, "cannot read %s", path.c_str());
  }
  error("cannot find password");
  fatal("%s", log_in_first);
}

void store_password(const std::string& path, const std::string& scrambled) {
  // The table turns DEL into a blank and `^` into an `A`, and a line may end in a carriage
  // return, so some passwords would be read as another root's line or lose a byte. The format
  // has no room for them, and a line that is never found could never be replaced or removed.
  std::string line = concat(root().original, " ", scrambled, "\n");
  const bool read_back = find_password(line) == scrambled;
  wipe(line);
  if (!read_back) {
    fatal(
        "a password that holds DEL followed by `^', or ends in a carriage return, cannot be kept "
        "in %s",
        path.c_str());
  }
  File file = File::open(path, Mode::binary);
  if (const int reason = errno; !file && reason != ENOENT) {
    error(reason, "cannot open %s", path.c_str());
    fatal(reason, "could not open %s", path.c_str());
  }
  const std::string contents = file ? read_passwords(file, path) : "";
  if (find_password(contents) == scrambled) {
    set_permissions(path, owner_only);
  } else {
    rewrite(path, contents, concat(root().original, " ", scrambled, "\n"));
  }
}

bool forget_password(const std::string& path) {
  File file = File::open(path, Mode::binary);
  if (!file) fatal(errno, "Error opening %s", path.c_str());
  const std::string contents = read_passwords(file, path);
  if (!find_password(contents)) return false;
  rewrite(path, contents, "");
  return true;
}

}  // namespace zeb
