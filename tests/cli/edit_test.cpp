/*
 * Exercises the edit, unedit, watch, editors and watchers commands end to end. An edit keeps a
 * copy of the file under ZEB/Base, notes its revision in ZEB/Baserev and queues a notice in
 * ZEB/Notify, which that command or a later one delivers to the repository's ZEB/fileattr. An
 * unedit asks before it drops a change, then puts the copy back. Several tests lower the shell's
 * file size limit to make one of these writes fail and see what is left.
 */
#include "platform/filesystem.h"
#include "platform/users.h"
#include "support/cli.h"

namespace zeb {
namespace {

using ::testing::MatchesRegex;

class Editing : public CliTest {
 protected:
  Editing() { start_project({{"a", "one\n"}, {"b", "two\n"}, {"sub/c", "three\n"}}); }

  std::string attributes() const { return read(repo("proj/ZEB/fileattr")); }

  const std::string me = getcaller();
};

TEST_F(Editing, AWatcherGetsMailWhenAnotherUserEditsAndCommits) {
  ok("zeb watch on a && zeb watch add -a edit -a commit a");
  // The commands run as one user, so the stored watch is handed to another name; the `>` after the
  // name limits the replacement to the watcher's entry.
  write(repo("proj/ZEB/fileattr"), replace_all(attributes(), me + ">", "watcher>"));
  write(repo("ZEBROOT/users"), "watcher:w@example.org\n");
  write(repo("ZEBROOT/notify"), "ALL (echo To: %s; cat) >>" + scratch() + "/mail\n");

  ok("cd .. && zeb -Q checkout -d other proj");
  cd("../other");
  EXPECT_EQ(permissions("a"), 0444);
  EXPECT_EQ(run("zeb edit a"), Outcome{});
  EXPECT_EQ(permissions("a"), 0644);
  EXPECT_THAT(ok("zeb editors"), MatchesRegex(concat("a\t", me, "\t.{24} GMT\t", hostname(),
                                                     "\t.SCRATCH/work/other\n")));
  // The edit adds temporary watches, marked with a `t`, which the commit takes away again along
  // with the editor's entry.
  EXPECT_EQ(ok("zeb watchers"),
            "a\twatcher\tedit\tcommit\n\t" + me + "\ttedit\ttunedit\ttcommit\n");

  ok("echo more >>a && zeb -Q commit -m more");
  const auto mail = [&](const char* action) {
    return concat("To: w@example.org\nproj a\n---\nTriggered ", action,
                  " watch on $ZEBROOT/proj\nBy ", me, "\n");
  };
  EXPECT_EQ(anonymous(read(scratch() + "/mail")), mail("edit") + mail("commit"));
  EXPECT_EQ(attributes(), "Fa\t_watched=;_watchers=watcher>edit+commit\n");
  EXPECT_EQ(permissions("a"), 0444);
  EXPECT_FALSE(exists("ZEB/Base/a"));
}

TEST_F(Editing, WatchesWithoutNamesHoldForLaterFilesToo) {
  ok("zeb watch on -l && zeb watch add -l -a all -a none -a unedit && zeb watch off b");
  const std::string watcher = "_watchers=" + me + ">unedit\n";
  // `none` cancels the `all` before it, which leaves `unedit`. The D line holds the defaults for
  // files to come, so turning off `b` does not touch it.
  EXPECT_EQ(attributes(),
            concat("Fa\t_watched=;", watcher, "Fb\t", watcher, "D\t_watched=;", watcher));
  EXPECT_FALSE(exists(repo("proj/sub/ZEB")));
  ok("zeb watch remove && zeb watch off");
  EXPECT_FALSE(exists(repo("proj/ZEB")));

  for (const char* words : {"watch", "watch maybe", "watch on -a all", "watch add -a some"}) {
    EXPECT_THAT(fails(concat("zeb ", words)), HasSubstr("Usage: zeb watch [on|off|add|remove]"));
  }
}

TEST_F(Editing, UneditAsksBeforeItDiscardsAChange) {
  ok("zeb edit -a commit && echo changed | tee a >sub/c && rm b");
  EXPECT_EQ(ok("zeb unedit", "n\ny\ny\n"),
            "a has been modified; revert changes? b has been modified; revert changes? "
            "sub/c has been modified; revert changes? ");
  EXPECT_EQ(read("a") + read("b") + read("sub/c"), "changed\ntwo\nthree\n");
  EXPECT_EQ(permissions("sub/c"), 0444);
  // The answer "n" keeps `a` under edit, so its base revision alone remains.
  EXPECT_EQ(read("ZEB/Baserev"), "Ba/1.1.1.1/\n");
  EXPECT_EQ(ok("zeb watchers"), "a\t" + me + "\ttcommit\n");
  EXPECT_EQ(run("zeb unedit b"), Outcome{});
  EXPECT_EQ(ok("zeb -q update"), "M a\n");
}

TEST_F(Editing, UneditReturnsToTheRevisionOfTheCopy) {
  ok("zeb edit a && cd .. && zeb -Q checkout -d other proj && cd other &&"
     "echo newer >a && zeb -Q commit -m newer");
  ok("zeb -Q update && zeb unedit", "y\n");
  EXPECT_EQ(read("a"), "one\n");
  // `U` rather than `M` shows that the entry went back to the old revision together with the text.
  EXPECT_EQ(ok("zeb -q update"), "U a\n");
}

TEST_F(Editing, ARestoredChangeIsNeverHiddenByTheEntrysStamp) {
  // The change and the fresh file would share a second, if edit did not wait it out.
  ok("echo mine >a && zeb edit a && rm a && zeb -Q update && zeb unedit", "y\n");
  EXPECT_EQ(ok("zeb -nq update"), "M a\n");

  // The copy is of another revision than the one that the stamp was recorded for.
  ok("zeb -Q commit -m mine && zeb edit a && rm a && zeb -Q update -r 1.1 a &&"
     "touch -r a ZEB/Base/a && zeb unedit",
     "y\n");
  // A stamp that equals no file time forces a comparison of contents, although the copy was given
  // the very time of the entry.
  EXPECT_THAT(read("ZEB/Entries"), HasSubstr("/a/1.2/dummy timestamp/"));
}

TEST_F(Editing, AFailedCopyIsNeverBroughtBack) {
  const std::string mine(100'000, 'x');
  write("a", mine);
  // With the signal ignored, a write beyond the limit returns an error instead of killing the
  // command. Sixteen blocks of 512 or 1024 bytes are at most 16384 bytes, so `b` fits and the
  // 100000 bytes of `a` do not.
  EXPECT_THAT(fails("trap '' XFSZ; ulimit -f 16; zeb edit b a"), HasSubstr("cannot write file"));
  EXPECT_EQ(ok("zeb unedit a", "y\n"), "");
  EXPECT_TRUE(read("a") == mine);
  // The repository never hears of the edit that was not made, which no unedit could end.
  EXPECT_THAT(ok("zeb editors"), MatchesRegex("b\t" + me + "\t[^\n]*\n"));
}

TEST_F(Editing, AChangeOfWatchesThatCannotBeStoredFailsAndLosesNothing) {
  // A line kept for a later version makes the file too big to replace, as a full disk would.
  const std::string stored =
      concat("Fa\t_watched=;_watchers=", me, ">edit\nX", std::string(3000, 'x'), "\n");
  write(repo("proj/ZEB/fileattr"), stored);
  for (const std::string_view change :
       {"watch on b", "watch off a", "watch add -a commit a", "watch remove a", "edit a"}) {
    std::string_view rest = change;
    EXPECT_EQ(fails(concat("trap '' XFSZ; ulimit -f 1; zeb ", change)),
              concat("zeb ", take_until(rest, " "),
                     ": cannot write $ZEBROOT/proj/ZEB/fileattr: File too large\n"));
    EXPECT_EQ(attributes(), stored) << change;
  }
  // No temporary file may stay behind after the five failed attempts.
  EXPECT_EQ(ok("ls -A $ZEBROOT/proj/ZEB | xargs"), "fileattr\n");
  // The edit is told to the repository by the next command that can.
  ok("zeb edit b");
  EXPECT_THAT(ok("zeb editors"), HasSubstr("a\t" + me));

  // A new directory is added all the same, but without the watches it should have inherited.
  write(repo("proj/ZEB/fileattr"), concat("D\t_watchers=", std::string(3000, 'x'), ">edit\n"));
  EXPECT_EQ(fails("mkdir new && trap '' XFSZ; ulimit -f 1; zeb -Q add new"),
            "zeb add: cannot write $ZEBROOT/proj/new/ZEB/fileattr: File too large\n");
  EXPECT_TRUE(exists("new/ZEB/Entries"));
}

TEST_F(Editing, AnUneditThatCannotBeRecordedChangesNothing) {
  ok("zeb edit a && echo mine >a");
  // A damaged line, which delivery drops, fills the file up to a little less than the limit.
  write("ZEB/Notify", std::string(500, 'x') + "\n");
  // The answer is yes, so the failed record alone holds the unedit back; text, copy and write
  // permission must survive for a second try.
  EXPECT_EQ(fails("trap '' XFSZ; ulimit -f 1; zeb unedit a", "y\n"),
            "zeb unedit: cannot close ZEB/Notify: File too large\n");
  EXPECT_EQ(read("a") + read("ZEB/Base/a"), "mine\none\n");
  EXPECT_EQ(permissions("a"), 0644);
  EXPECT_THAT(ok("zeb editors"), StartsWith("a\t" + me + "\t"));

  ok("zeb unedit a", "y\n");
  EXPECT_EQ(read("a"), "one\n");
  EXPECT_EQ(ok("zeb editors"), "");
}

TEST_F(Editing, ManyFilesAreSavedTogether) {
  // The added files have no revision yet, so the saved copy is the one source for the text of
  // `f20`.
  ok("for i in $(seq 20); do echo $i >f$i; done; zeb -Q add f* && zeb edit && rm f20");
  ok("zeb unedit", "y\n");
  EXPECT_EQ(read("f20"), "20\n");
}

TEST_F(Editing, PendingNotificationsSurviveDashNAndDamagedOnesAreDropped) {
  // The first line has too few fields, the second is empty and the last is cut off; the line for
  // `a` is complete, but ends in a carriage return.
  const std::string pending = "Eshort\tline\n\nEa\tthen\thost\t/c++\t\r\nEb\tthen\thost\t/w\tE";
  write("ZEB/Notify", pending);
  EXPECT_EQ(run("zeb -n edit && zeb -n unedit"), Outcome{});
  EXPECT_EQ(read("ZEB/Notify"), pending);
  EXPECT_FALSE(exists("ZEB/Base"));

  EXPECT_EQ(run("zeb edit missing"), (Outcome{0, "", "zeb edit: no such file missing; ignored\n"}));
  // The plus signs of `/c++` survive, although the attribute file joins values with them, as in
  // `edit+commit`.
  EXPECT_EQ(ok("zeb editors"), "a\t" + me + "\tthen\thost\t/c++\n");
  EXPECT_FALSE(exists("ZEB/Notify"));

  write("b\tx", "");
  // The fields of a notice are separated by tabs, so such a name could not be read back.
  EXPECT_THAT(fails("zeb edit 'b\tx'"), HasSubstr("holds a tab"));
}

}  // namespace
}  // namespace zeb
