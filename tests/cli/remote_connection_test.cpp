#include "platform/socket.h"
#include "platform/users.h"
#include "support/peer.h"

namespace zeb {
namespace {

using namespace std::string_literals;

class RemoteConnectionTest : public RemoteTest {
 protected:
  /// Without a terminal, so that the password is read from standard input.
  Outcome login(const std::string& password, const Script& script = {}) {
    return talk("setsid -w zeb login", script, password + "\n");
  }
};

TEST_F(RemoteConnectionTest, TheOpeningExchangePassesTheGlobalOptionsOn) {
  const Script script{.valid_requests = "Future UseUnchanged " + all_requests};
  EXPECT_EQ(talk("zeb -n -Q -r -t -z3 -s B=2 -s A=1 rtag new mod", script).status, 0);
  EXPECT_EQ(heard.authentication, "BEGIN AUTH REQUEST\n/repo\nme\nA,:<-:+\nEND AUTH REQUEST\n");
  EXPECT_EQ(heard.opening,
            "Root /repo\nValid-responses ok error Valid-requests Checked-in New-entry Checksum "
            "Copy-file Updated Created Update-existing Merged Patched Rcs-diff Mode Mod-time "
            "Removed Remove-entry Set-static-directory Clear-static-directory Set-sticky "
            "Clear-sticky Template Set-checkin-prog Set-update-prog Notified Module-expansion "
            "Wrapper-rcsOption M Mbinary E F MT\nvalid-requests\n");
  EXPECT_EQ(heard.requests,
            "UseUnchanged\nGlobal_option -n\nGlobal_option -q\nGlobal_option -Q\nGlobal_option -r\n"
            "Global_option -t\nGlobal_option -l\nGzip-stream 3\nSet B=2\nSet A=1\n"
            "Argument new\nArgument mod\nrtag\n");

  talk("zeb init");
  EXPECT_THAT(heard.opening, StartsWith("Valid-responses "));
}

TEST_F(RemoteConnectionTest, WhatCannotBeAgreedOnIsReported) {
  const auto aborted = [](const std::string& why) {
    return Outcome{1, "", "zeb [init aborted]: " + why + "\n"};
  };
  const Script old_server{.valid_requests = essential_requests};
  EXPECT_EQ(talk("zeb init", {.valid_requests = replace_all(all_requests, "Unchanged", "")}),
            aborted("request `Unchanged' not supported by server"));
  EXPECT_EQ(talk("zeb -q init", old_server),
            aborted("This server does not support the global -q option."));
  EXPECT_EQ(talk("zeb -z3 -s A=1 init", old_server),
            (Outcome{0, "", "server doesn't support gzip-file-contents\n"}));
  EXPECT_EQ(heard.requests, "init /repo\n");

  EXPECT_THAT(fails("zeb init"), EndsWith(":2401 failed: Connection refused\n"));
  EXPECT_EQ(fails("zeb -d :ext:host:/repo init"),
            "zeb init: :ext: method not supported by this port of ZEB\n"
            "zeb [init aborted]: try :server: instead\n");
}

TEST_F(RemoteConnectionTest, ProtectionThatCannotBeGivenIsRefusedBeforeAnythingIsSent) {
  const std::string encryption = "This client does not support encryption\n";
  const std::string authentication = "This client does not support stream authentication\n";
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"zeb -x init", {1, "", "zeb [init aborted]: " + encryption}},
      {"zeb -a log", {1, "", "zeb [log aborted]: " + authentication}},
      {"zeb -a -x update", {1, "", "zeb [update aborted]: " + encryption}},
      {"echo secret | setsid -w zeb -x login", {1, "", "zeb [login aborted]: " + encryption}},
  };
  for (const Method method : {Method::pserver, Method::server}) {
    use_method(method);
    for (const auto& [command, outcome] : cases) {
      if (method == Method::server && command.ends_with("login")) continue;
      EXPECT_EQ(talk(command), outcome) << command;
      EXPECT_EQ(heard.authentication, "") << command;
    }
  }
  use_method(Method::pserver);
  EXPECT_EQ(read(home(".zebpass")), remote_root() + " A,:<-:+\n");
  // Forgetting a password sends nothing.
  EXPECT_EQ(talk("zeb -x -a logout"), (Outcome{.out = "(Logging out of me@$HOST)\n"}));
  EXPECT_EQ(read(home(".zebpass")), "");
}

TEST_F(RemoteConnectionTest, ThePasswordServerDecidesWhoGetsIn) {
  const std::string aborted = "zeb [init aborted]: ";
  const std::string rejected = aborted + "authorization failed: server $HOST rejected access\n";
  const std::vector<std::pair<std::string, Outcome>> greetings = {
      {"E welcome \xff\nI LOVE YOU\n", {0, "", "welcome \xff\n"}},
      {"I HATE YOU\n", {1, "", rejected}},
      {"error 0 no such user\n", {1, "", "no such user\n" + rejected}},
      {"error 0\n", {1, "", "\n" + rejected}},
      {"I LOVE YOUTH\n",
       {1, "", aborted + "unrecognized auth response from $HOST: I LOVE YOUTH\n"}},
  };
  for (const auto& [greeting, outcome] : greetings) {
    EXPECT_EQ(talk("zeb init", {.greeting = greeting}), outcome);
  }
}

TEST_F(RemoteConnectionTest, TheRemoteShellStartsTheServerOrRefuses) {
  if (!use_method(Method::server)) GTEST_SKIP() << "this user cannot bind a privileged port";
  EXPECT_EQ(talk("ZEB_SERVER=/opt/zeb zeb init"), Outcome{});
  EXPECT_EQ(heard.authentication, "0\0"s + getcaller() + "\0me\0/opt/zeb server\0"s);

  const Outcome refused{1, "",
                        "zeb init: cannot log in as local user '" + getcaller() +
                            "', remote user 'me'\nzeb [init aborted]: Permission denied by rshd\n"};
  EXPECT_EQ(talk("zeb init", {.greeting = "\1"}), refused);
  EXPECT_EQ(talk("zeb init", {.drop_after = 0}), refused);

  // Whoever holds them, these two are in use.
  Socket first = Socket::create();
  Socket second = Socket::create();
  first.bind({.port = 1023});
  second.bind({.port = 1022});
  EXPECT_EQ(talk("zeb init"), Outcome{});
  EXPECT_LT(heard.client_port, 1022);
  EXPECT_GE(heard.client_port, 512);
}

TEST_F(RemoteConnectionTest, TheLogsHoldAllButThePasswordEvenAfterAFatalError) {
  const Script script{.answers = {"Checksum no\n"}, .valid_requests = essential_requests};
  EXPECT_EQ(talk("ZEB_CLIENT_LOG=log zeb init", script).status, 1);
  EXPECT_EQ(read("log.in"), heard.opening + heard.requests);
  EXPECT_EQ(read("log.out"), "Valid-requests " + essential_requests + "\nok\nChecksum no\n");
  EXPECT_THAT(talk("ZEB_CLIENT_LOG=no/log zeb init").err,
              StartsWith("zeb init: opening to-server logfile no/log.in: No such file"));
}

TEST_F(RemoteConnectionTest, WritingToAServerThatHasGoneIsAnErrorAndNoSignal) {
  make_working_copy(remote_root(), {{"big", ""}});
  write("big", std::string(20'000'000, 'x'));
  const std::string said = "I LOVE YOU\nValid-requests " + all_requests + "\nok\n";
  const Outcome outcome = talk("zeb commit -m text big", {.drop_after = said.size()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, StartsWith("zeb [commit aborted]: error writing to server: "));
}

TEST_F(RemoteConnectionTest, LoginStoresOnlyAnAcceptedPasswordAndOnlyForItsOwner) {
  ok("rm $HOME/.zebpass");
  EXPECT_THAT(talk("zeb init").err, EndsWith("use \"zeb login\" to log in first\n"));
  EXPECT_EQ(login("wrong", {.greeting = "I HATE YOU\n"}).status, 1);
  EXPECT_FALSE(exists(home(".zebpass")));

  const Outcome outcome = login("secret");
  EXPECT_EQ(outcome.out, "(Logging in to me@$HOST)\n");
  EXPECT_THAT(outcome.err, StartsWith("ZEB password: "));
  EXPECT_EQ(heard.authentication,
            "BEGIN VERIFICATION REQUEST\n/repo\nme\nA,:<-:+\nEND VERIFICATION REQUEST\n");
  EXPECT_EQ(read(home(".zebpass")), remote_root() + " A,:<-:+\n");
  EXPECT_EQ(permissions(home(".zebpass")), 0600);
}

TEST_F(RemoteConnectionTest, APasswordBelongsToTheWholeRootAndNoOther) {
  const std::string before = remote_root() + "2 Aone\n";
  const std::string after = remote_root() + " A2 Atwo\n";
  ::setenv("ZEB_PASSFILE", "link", 1);
  write("passwords", before + after);
  ok("ln -s passwords link");
  EXPECT_THAT(talk("zeb init").err, StartsWith("zeb init: cannot find password\n"));
  EXPECT_THAT(ok("zeb logout"), EndsWith("Entry not found for " + remote_root() + "\n"));

  write("passwords", before + remote_root() + " Aold\r\n" + after);
  talk("zeb init");
  EXPECT_THAT(heard.authentication, HasSubstr("\nAold\n"));
  login("secret");
  EXPECT_EQ(read("passwords"), before + remote_root() + " A,:<-:+\n" + after);
  EXPECT_EQ(talk("zeb logout"), (Outcome{.out = "(Logging out of me@$HOST)\n"}));
  EXPECT_EQ(read("passwords"), before + after);
  EXPECT_EQ(permissions("passwords"), 0600);
}

TEST_F(RemoteConnectionTest, LoginNeedsAPasswordServerAndAUser) {
  EXPECT_EQ(fails("zeb -d :server:me@host:/repo logout"),
            "zeb logout: can only use pserver method with `logout' command\n"
            "zeb [logout aborted]: ZEBROOT: :server:me@host:/repo\n");
  EXPECT_EQ(fails("zeb -d :pserver:host:/repo login"),
            "zeb login: ZEBROOT \":pserver:host:/repo\" is not fully-qualified.\n"
            "zeb [login aborted]: Please make sure to specify \"user@host\"!\n");
}

}  // namespace
}  // namespace zeb
