#include "platform/users.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/hosts/conventions.h"

namespace zeb {
namespace {

MaybeString text_of(const char* text) { return text ? MaybeString(text) : std::nullopt; }

MaybeString home_of(const passwd* entry) { return text_of(entry ? entry->pw_dir : nullptr); }

std::string find_caller() {
  const uid_t user = ::getuid();
  if (user == 0) {
    // Several people may share the superuser's account; name the one who logged in.
    MaybeString name = text_of(::getlogin());
    if (!name) name = environment("LOGNAME");
    if (!name) name = environment("USER");
    if (name && !name->empty()) return *name;
  }
  return user_name(user);
}

}  // namespace

MaybeString environment(const char* name) { return text_of(std::getenv(name)); }

void set_environment(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
}

const std::string& getcaller() {
  static const std::string caller = find_caller();
  return caller;
}

std::string user_name(uid_t user) {
  const passwd* entry = ::getpwuid(user);
  return entry ? entry->pw_name : format("uid%lu", static_cast<unsigned long>(user));
}

std::optional<Arguments> group_members(const std::string& name) {
  const group* entry = ::getgrnam(name.c_str());
  if (!entry) return std::nullopt;
  Arguments members;
  for (char** member = entry->gr_mem; *member; ++member) members.emplace_back(*member);
  return members;
}

MaybeString get_homedir() {
  if (MaybeString home = environment("HOME")) return home;
  return home_of(::getpwuid(::getuid()));
}

MaybeString home_directory_of(const std::string& user) { return home_of(::getpwnam(user.c_str())); }

MaybeString read_password(const char* prompt) {
  char* const typed = ::getpass(prompt);
  MaybeString password = text_of(typed);
  if (password) ::explicit_bzero(typed, password->size());
  return password;
}

void wipe(std::string& secret) { ::explicit_bzero(secret.data(), secret.size()); }

const std::string& hostname() {
  static const std::string name = [] {
    std::array<char, 257> buffer{};
    ::gethostname(buffer.data(), buffer.size() - 1);
    return std::string(buffer.data());
  }();
  return name;
}

const std::string& process_name() {
  static const std::string name = concat(hostname(), ".", std::to_string(::getpid()));
  return name;
}

const char* default_editor() { return host.default_editor; }

}  // namespace zeb
