// login and logout: keeping the password for a password server.
#include "base/messages.h"
#include "base/output.h"
#include "client/passwords.h"
#include "client/transport.h"
#include "commands/commands.h"
#include "platform/users.h"
#include "repository/root.h"

namespace zeb {
namespace {

constexpr std::string_view login_usage = "Usage: %s %s\n";

void announce_account(const char* activity) {
  print("(%s %s@%s)\n", activity, c_str(root().username), c_str(root().hostname));
  zeb_flushout();
}

std::string ask_for_password() {
  MaybeString typed = read_password("ZEB password: ");
  if (!typed) fatal(errno, "cannot read the password");
  std::string scrambled = scramble(*typed);
  wipe(*typed);
  return scrambled;
}

}  // namespace

int login(const Arguments& args) {
  if (args.empty()) usage(login_usage);
  require_pserver_root("can only use pserver method with `login' command");
  refuse_protected_traffic();  // before the password is asked for
  announce_account("Logging in to");
  const std::string path = construct_zebpass_filename();
  std::string scrambled = ask_for_password();
  verify_password(scrambled);
  store_password(path, scrambled);
  wipe(scrambled);
  return 0;
}

int logout(const Arguments& args) {
  if (args.empty()) usage(login_usage);
  require_pserver_root("can only use pserver method with `logout' command");
  announce_account("Logging out of");
  if (!forget_password(construct_zebpass_filename())) {
    print("Entry not found for %s\n", root().original.c_str());
  }
  return 0;
}

}  // namespace zeb
