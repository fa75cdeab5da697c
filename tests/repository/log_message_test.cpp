/*
 * Drives the log message through the editor, the verification programs and the loginfo filters,
 * with small scripts in place of real programs. `edit` supplies the answers to any question on
 * standard input and captures the session, while the fixture's `message` carries its text and
 * state from one session to the next. The order of the sessions within a test therefore matters.
 */
#include "repository/log_message.h"

#include <cstdio>

#include "base/settings.h"
#include "platform/users.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using Kind = log_change::Kind;

class LogMessageTest : public ScratchTest {
 protected:
  /// The editor is a script that keeps what it was shown in `shown`.
  void use_editor(std::string_view body) {
    // The script appends, so `shown` holds the text of every session so far.
    write_script("editor", concat("cat \"$1\" >>shown\n", body));
    settings().Editor = "./editor";
  }

  Outcome edit(std::string_view answers = "") {
    write("answers", answers);
    // With no answers the first question meets the end of the input.
    EXPECT_TRUE(std::freopen("answers", "r", stdin));
    return capture([&] { message.do_editor("sub", repo("proj"), changes); });
  }

  LogMessage message{"so far"};
  ChangeList changes;
};

TEST_F(LogMessageTest, TheEditorShowsMessageTemplateAndChanges) {
  write("form", "Bug:");
  write(repo("ZEBROOT/rcsinfo"), "^proj form\n");
  // Two names of 31 characters do not fit on one line of the list, so each gets its own.
  const std::string wide(30, 'w');
  changes.addnode("gone", {.kind = Kind::removed, .tag = "br"});
  for (const char* end : {"1", "2"}) changes.addnode(wide + end, {.kind = Kind::modified});
  changes.addnode("a", {.kind = Kind::modified, .tag = "br"});
  changes.addnode("b", {.kind = Kind::modified});
  // Touching the file counts as saving it, even with the text unchanged, so no question follows.
  use_editor("touch \"$1\"");

  EXPECT_EQ(edit(), Outcome{});  // No question, however quick the save.
  const std::string rule = "ZEB: " + std::string(70, '-') + "\n";
  EXPECT_EQ(read("shown"),
            concat("so far\nBug:\n", rule,
                   "ZEB: Enter Log.  Lines beginning with `ZEB:' are removed automatically\n"
                   "ZEB: \nZEB: Committing in sub\nZEB: \nZEB: Modified Files:\nZEB: \t",
                   wide, "1 \nZEB: \t", wide,
                   "2 \nZEB:  Tag: br\nZEB: \ta \nZEB:  No tag\nZEB: \tb \n"
                   "ZEB: Removed Files:\nZEB:  Tag: br\nZEB: \tgone \n",
                   rule));
  edit();
  EXPECT_EQ(message.text(), "so far\nBug:\n");  // The template went in only once.
}

TEST_F(LogMessageTest, AnUnchangedMessageDrawsAQuestion) {
  // A failed editor is not fatal in itself: the question comes next, where `a` or the end of input
  // aborts and an empty line continues.
  use_editor("exit 1");
  EXPECT_THAT(edit("a\n").err, EndsWith("editor session failed\nzeb: aborted by user\n"));
  EXPECT_THAT(edit("").err, EndsWith("cannot read from stdin\nzeb: aborting\n"));
  EXPECT_EQ(edit("\n").status, 0);
  EXPECT_EQ(message.text(), "so far\n");

  // The first run only creates `once`, so the question appears; `what` is refused and `E` starts
  // the second run, which writes the new text.
  use_editor("test -f once && echo better >\"$1\"; touch once");
  EXPECT_THAT(edit("what\nE\n").out, HasSubstr("Action: (continue) Unknown input\n\nLog message"));
  EXPECT_EQ(message.text(), "better\n");

  use_editor("");
  // `!` holds for later sessions too: the next editor is never started and `better` survives.
  EXPECT_EQ(edit("!\n").status, 0);
  use_editor("echo unwanted >\"$1\"");
  EXPECT_EQ(edit(), Outcome{});
  EXPECT_EQ(message.text(), "better\n");
}

TEST_F(LogMessageTest, TheRepositorysProgramsCanRejectAMessage) {
  EXPECT_EQ(edit().err, "zeb: no editor defined, must use -e or -m\n");
  use_editor("");
  // Unlike a failing editor, a failing program from `editinfo` ends the command without a
  // question.
  write(repo("ZEBROOT/editinfo"), "DEFAULT false\n");
  EXPECT_EQ(edit(), (Outcome{1, "", "zeb: Logfile verification failed\n"}));

  const auto verify = [&] { message.do_verify(repo("proj")); };
  // `grep` is given the message's file as its last argument, so its status tells whether the text
  // holds the word.
  write(repo("ZEBROOT/verifymsg"), "^proj grep far\n");
  EXPECT_EQ(capture(verify), (Outcome{0, "so far\n"}));
  write(repo("ZEBROOT/verifymsg"), "^proj grep Bug\n");
  EXPECT_EQ(capture(verify), (Outcome{1, "", "zeb: Message verification failed\n"}));
  settings().noexec = true;
  EXPECT_EQ(capture(verify), Outcome{});
  EXPECT_EQ(edit(), Outcome{});
}

TEST_F(LogMessageTest, WithoutARepositoryTheTemplateIsTheWorkingDirectorys) {
  write("ZEB/Template", "Reviewer:\n");
  use_editor("touch \"$1\"");
  message.do_editor("", std::nullopt, {});
  EXPECT_EQ(message.text(), "so far\nReviewer:\n");
}

TEST_F(LogMessageTest, ALoginfoFilterGetsOneArgumentAndTheReport) {
  // The quote, the blank and the dollar sign would break up or change the argument if it were not
  // quoted for the shell.
  changes.addnode("it's $x",
                  {.kind = Kind::modified, .old_revision = "1.1", .new_revision = "1.2"});
  changes.addnode("new", {.kind = Kind::added, .new_revision = "1.1"});
  changes.addnode("- Title", {.kind = Kind::title});
  write_script("args", "printf '[%s]' \"$@\"");
  // The first format becomes one argument that starts with the repository; a second `%s` is passed
  // on as it stands. In `%{sVxv}` the unknown `x` yields an empty field, and a missing old
  // revision reads `NONE`. A title contributes its name alone.
  const std::pair<const char*, Outcome> cases[] = {
      {"./args %{sVxv} end", {0, "[proj - Title new,NONE,,1.1 it's $x,1.1,,1.2][end]"}},
      {"./args %s %s", {0, "[proj - Title new it's $x][%s]"}},
      {"./args %{} end", {0, "[proj][end]"}},
      {"./args % x", {0, "[proj][x]", "zeb: loginfo: '%' not followed by formatting character\n"}},
      {"./args %{v", {0, "[proj - Title 1.1 1.2]", "zeb: loginfo: '}' missing\n"}},
      {"cat",
       {0, "Update of $ZEBROOT/proj\nIn directory " + hostname() +
               ":$SCRATCH/work\n\nModified Files:\n\tit's $x \nAdded Files:\n\tnew \n"
               "Log Message:\nwhy\nStatus:\nN new\n"}},
  };
  for (const auto& [filter, expected] : cases) {
    write(repo("ZEBROOT/loginfo"), concat("ALL ", filter, "\n"));
    EXPECT_EQ(capture([&] { Update_Logfile(repo("proj"), "why", changes, "N new\n"); }), expected);
  }
}

}  // namespace
}  // namespace zeb
