#include "client/passwords.h"

#include <cstdlib>

#include "repository/root.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using Passwords = ScratchTest;

TEST_F(Passwords, APasswordIsKeptOnlyWhereItIsReadBackAsWritten) {
  set_root(*parse_zebroot(":pserver:me@host:/repo"));
  ::setenv("ZEB_PASSFILE", "passwords", 1);
  // The second line is that of a root which holds a blank.
  const std::string others = ":pserver:me@host:/repo2 Aone\n:pserver:me@host:/repo A2 Atwo\n";
  // DEL becomes a blank, `^` an `A`, and a line may end in a carriage return.
  for (const auto& [password, kept] : std::vector<std::pair<std::string, bool>>{
           {"secret", true}, {"x\x7fy z", true}, {"x\x7f^y", false}, {"x\r", false}}) {
    write("passwords", others);
    const std::string scrambled = scramble(password);
    const Outcome stored = capture([&] { store_password("passwords", scrambled); });
    if (!kept) {
      EXPECT_EQ(stored, (Outcome{1, "",
                                 "zeb: a password that holds DEL followed by `^', or ends in a "
                                 "carriage return, cannot be kept in passwords\n"}));
      EXPECT_EQ(read("passwords"), others);
      continue;
    }
    EXPECT_EQ(stored, Outcome{}) << password;
    EXPECT_EQ(read("passwords"), others + root().original + " " + scrambled + "\n");
    EXPECT_EQ(get_zeb_password(), scrambled) << password;
    EXPECT_TRUE(forget_password("passwords"));
    EXPECT_EQ(read("passwords"), others);
  }
}

}  // namespace
}  // namespace zeb
