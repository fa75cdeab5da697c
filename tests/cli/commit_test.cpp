#include "base/strings.h"
#include "support/cli.h"

namespace zeb {
namespace {

class Commit : public CliTest {
 protected:
  Commit() { start_project({{"a", "one\n"}, {"b", "one\n"}, {"sub/c", "one\n"}}); }

  /// Dated in the past, and each time differently, so that nothing has to wait for the clock.
  void edit(const std::string& path, std::string_view text) {
    write(path, text);
    ok(format("touch -d @%d %s", ++edit_time_, path.c_str()));
  }

  /// The revision, options and tag that the entries record.
  std::string entry(const std::string& name) const {
    return ok(format("grep '^/%s/' ZEB/Entries | cut -d/ -f3,5,6 | tr -d '\\n'", name.c_str()));
  }

  std::string stored(const std::string& name) const { return read(repo("proj/" + name + ",v")); }
  // Each line carries its file name, so a line that is added, changed or moved to another file
  // alters the result. The sort makes it independent of directory order.
  std::string whole_repository() const { return ok("cd $ZEBROOT/proj && grep -r '' . | sort"); }
  void rule(const std::string& file, std::string_view line) const {
    write(repo("ZEBROOT/" + file), concat(line, "\n"));
  }

 private:
  int edit_time_ = 1'100'000'000;
};

TEST_F(Commit, RecordsChangesAdditionsAndRemovalsOnTheTrunk) {
  edit("a", "two\n");
  write_script("sub/run", "true");
  ok("zeb -Q add -m 'Runs it' sub/run && zeb -Q remove -f b");
  EXPECT_EQ(run("zeb commit -m 'The reason'"),
            (Outcome{0,
                     "Checking in a;\n$ZEBROOT/proj/a,v  <--  a\n"
                     "new revision: 1.2; previous revision: 1.1\ndone\n"
                     "Removing b;\n$ZEBROOT/proj/b,v  <--  b\n"
                     "new revision: delete; previous revision: 1.1.1.1\ndone\n"
                     "RCS file: $ZEBROOT/proj/sub/run,v\ndone\n"
                     "Checking in sub/run;\n$ZEBROOT/proj/sub/run,v  <--  run\n"
                     "initial revision: 1.1\ndone\n",
                     "zeb commit: Examining .\nzeb commit: Examining sub\n"}));
  EXPECT_THAT(stored("a"), StartsWith("head\t1.2;\naccess;"));
  EXPECT_THAT(stored("a"), HasSubstr("\nlocks; strict;\n"));
  EXPECT_THAT(stored("Attic/b"), HasSubstr("state dead;"));
  EXPECT_THAT(stored("sub/run"), HasSubstr("desc\n@Runs it\n@"));
  EXPECT_EQ(permissions(repo("proj/sub/run,v")), 0555);
  EXPECT_EQ(permissions(repo("proj/Attic")), 0775);
  EXPECT_FALSE(exists(repo("proj/b,v")) || exists("sub/ZEB/run,t"));
  EXPECT_EQ(ok("grep '^[MA]' $ZEBROOT/ZEBROOT/history | cut -d'|' -f4-"),
            "proj|1.2|a\nproj/sub|1.1|run\n");
  EXPECT_EQ(run("zeb -q update && zeb -q commit"), Outcome{});
}

TEST_F(Commit, AFileThatComesBackLeavesTheAttic) {
  // `2.' starts at 2.1, the removal becomes 2.2 and the return 2.3. The update -A drops the sticky
  // number that -r leaves, since a file with a numeric sticky tag cannot be removed.
  ok("zeb commit -r 2. -m renumber b && zeb -Q update -A && zeb -Q remove -f b");
  ok("zeb commit -m gone");
  edit("b", "back\n");
  EXPECT_EQ(ok("zeb -Q add b && zeb commit -m back"),
            "Checking in b;\n$ZEBROOT/proj/b,v  <--  b\n"
            "new revision: 2.3; previous revision: 2.2\ndone\n");
  EXPECT_FALSE(exists(repo("proj/Attic/b,v")));
  // A new file takes its first field from the highest in its directory, so the 2 of b leads to
  // 2.1.
  edit("new", "");
  ok("zeb -Q add new && zeb commit -m new");
  EXPECT_EQ(entry("new"), "2.1//");
}

TEST_F(Commit, ABranchLeavesTheTrunkAlone) {
  ok("zeb -Q tag -b br && zeb -Q update -r br && zeb -Q remove -f b");
  edit("a", "two\n");
  edit("new", "fresh\n");
  EXPECT_EQ(ok("zeb -Q add new && zeb commit -m work"),
            "Checking in a;\n$ZEBROOT/proj/a,v  <--  a\n"
            "new revision: 1.1.1.1.2.1; previous revision: 1.1.1.1\ndone\n"
            "Removing b;\n$ZEBROOT/proj/b,v  <--  b\n"
            "new revision: delete; previous revision: 1.1.1.1.2\ndone\n"
            "RCS file: $ZEBROOT/proj/Attic/new,v\ndone\n"
            "Checking in new;\n$ZEBROOT/proj/Attic/new,v  <--  new\n"
            "new revision: 1.1.2.1; previous revision: 1.1\ndone\n");
  EXPECT_EQ(entry("new"), "1.1.2.1//Tbr");
  // The file lives only on the branch: 1.1 is a dead revision on the trunk and br is its branch
  // 1.1.2, which the symbols write with a zero before the last field.
  EXPECT_THAT(stored("Attic/new"), HasSubstr("\tbr:1.1.0.2;\nlocks; strict;\n"));
  EXPECT_THAT(stored("Attic/new"), HasSubstr("@file new was initially added on branch br.\n@"));
  edit("b", "back\n");
  ok("zeb -Q add b && zeb commit -m back");
  EXPECT_THAT(stored("b"), StartsWith("head\t1.1;\nbranch\t1.1.1;\n"));
  EXPECT_EQ(ok("zeb -Q checkout -p proj"), "one\none\none\n");
  EXPECT_EQ(ok("zeb -Q checkout -p -r br proj"), "two\nback\nfresh\none\n");
}

TEST_F(Commit, AdditionsAndRemovalsFollowTheWorkingCopyToAnotherLine) {
  ok("zeb -Q tag -b br");
  edit("new", "fresh\n");
  // Added and removed on the trunk but committed after update -r br, so both changes land on the
  // branch. The second half of the test goes the other way with update -A.
  ok("zeb -Q add -kb new && zeb -Q remove -f b && zeb -Q update -r br && zeb -Q commit -m work");
  EXPECT_EQ(entry("new"), "1.1.2.1/-kb/Tbr");
  EXPECT_THAT(stored("Attic/new"), HasSubstr("\n1.1\ndate\t"));
  EXPECT_THAT(stored("Attic/new"), HasSubstr("state dead;"));
  EXPECT_THAT(stored("b"), HasSubstr("\n1.1.1.1.2.1\ndate\t"));

  edit("late", "late\n");
  ok("zeb -Q add late && zeb -Q remove -f a && zeb -Q update -A && zeb -Q commit -m back");
  EXPECT_EQ(entry("late"), "1.1//");
  EXPECT_EQ(ok("zeb -Q checkout -p proj"), "one\nlate\none\n");
  EXPECT_EQ(ok("zeb -Q checkout -p -r br proj"), "one\nfresh\none\n");
}

TEST_F(Commit, ToANamedBranchMovesTheWorkingCopyThere) {
  edit("a", "two\n");
  ok("zeb -Q tag -b br && zeb commit -r br -m work");
  EXPECT_EQ(entry("a"), "1.1.1.1.2.1//Tbr");
  EXPECT_EQ(ok("cat ZEB/Tag sub/ZEB/Tag"), "Tbr\nTbr\n");
}

TEST_F(Commit, ANumberChoosesTheRevision) {
  edit("new", "$Id$\n");
  ok("zeb -Q add -kb new && zeb commit -r 3.5 -m m new");
  EXPECT_THAT(stored("new"), StartsWith("head\t3.5;\naccess;\nsymbols;"));
  EXPECT_EQ(entry("new"), "3.5/-kb/T3.5");
  // An odd number of fields names a branch, an even number a revision. 1.1.1.1.4 leaves the last
  // number to the commit, while 1.1.1.1.4.7 fixes it. What sticks in the end is the branch, not
  // the revision.
  ok("zeb commit -r 1.1.1.1.4 -m m b && zeb commit -f -r 1.1.1.1.4.7 -m m b");
  EXPECT_EQ(entry("b"), "1.1.1.1.4.7//T1.1.1.1.4");

  edit("a", "two\n");
  EXPECT_EQ(
      run("zeb commit -r 1.0 -m m a"),
      (Outcome{1, "Checking in a;\n$ZEBROOT/proj/a,v  <--  a\n1.1 unlocked\n",
               "zeb commit: $ZEBROOT/proj/a,v: revision 1.0 too low; must be higher than 1.1\n"
               "zeb commit: could not check in a\n"}));
  EXPECT_THAT(stored("a"), StartsWith("head\t1.1;\nbranch\t1.1.1;\n"));
  EXPECT_EQ(entry("a"), "1.1.1.1//");
}

TEST_F(Commit, ANewFileTakesTheHighestFirstFieldHoweverLarge) {
  edit("a", "two\n");
  edit("b", "two\n");
  // Both first fields are beyond 2147483647, the largest signed 32-bit integer. The higher one is
  // committed first, so taking the latest instead of the highest would show.
  ok("zeb -Q commit -r 4000000000.1 -m m b && zeb -Q commit -r 3000000000.1 -m m a && "
     "zeb -Q update -A");
  edit("new", "one\n");
  ok("zeb -Q add new && zeb -Q commit -m m new");
  EXPECT_EQ(entry("new"), "4000000000.1//");
}

TEST_F(Commit, RemovalUnderAPlainTagOnlyDeletesTheTag) {
  // start is a plain tag, so there is no branch on which to record a removal. Afterwards the
  // symbols begin with vendor, as start is gone, and a,v has not moved to the Attic.
  EXPECT_EQ(ok("zeb -Q update -r start a && zeb -Q remove -f a && zeb commit -m m a"), "");
  EXPECT_THAT(stored("a"), StartsWith("head\t1.1;\nbranch\t1.1.1;\naccess;\nsymbols\n\tvendor:"));
  EXPECT_EQ(entry("a"), "");
}

TEST_F(Commit, OneRefusalStopsEverything) {
  const std::map<std::string, std::string> refusals = {
      {"zeb commit -m m a unknown", "nothing known about `unknown'"},
      {"rm b && zeb commit -m m", "Up-to-date check failed for `b'"},
      {"zeb update -D now b && echo >b && zeb commit -m m",
       "cannot commit with sticky date for file `b'"},
      {"zeb update -r start b && echo >b && zeb commit -m m",
       "sticky tag `start' for file `b' is not a branch"},
      {"zeb remove -f b && echo mine >b && zeb commit -m m",
       "b should be removed and is still there"},
      {"zeb remove -f b && zeb commit -r 1.1.1 -m m a b",
       "cannot remove file `b' which has a numeric sticky tag of `1.1.1'"},
      {"touch n && zeb add n && zeb commit -r 1.1.2 -m m a n",
       "cannot add file `n' with revision `1.1.2'; must be on trunk"},
      {"touch n && zeb add n && rm n && mkdir n && zeb commit -m m",
       "cannot commit `n': it is not a regular file"},
      {"ln -sf /dev/null b && zeb commit -m m", "cannot commit `b': it is not a regular file"},
  };
  // a is ready to be committed in each attempt, so a commit that went part of the way would change
  // the repository.
  edit("a", "two\n");
  const std::string before = whole_repository();
  for (const auto& [commands, message] : refusals) {
    EXPECT_THAT(fails("rm -rf ../try && cp -pR . ../try && cd ../try && " + commands),
                HasSubstr("zeb commit: " + message + "\n"));
    EXPECT_EQ(whole_repository(), before) << commands;
  }
}

TEST_F(Commit, NoCommandFollowsARecordedRepositoryOutOfTheRoot) {
  // An RCS file for a lies outside the root as well, so a command that followed the recorded path
  // would find something to work on.
  ok("mkdir $SCRATCH/outside nd sub/nd && cp $ZEBROOT/proj/a,v $SCRATCH/outside/");
  edit("a", "two\n");
  edit("n", "new\n");
  ok("zeb -Q add n");
  const std::string before = whole_repository();
  for (const char* recorded : {"proj/../../outside", "$SCRATCH/outside", "$ZEBROOT/../outside"}) {
    for (const char* directory : {".", "sub"}) {
      for (const char* command : {"add %s/nd", "commit -m m", "update", "status"}) {
        const std::string line = format("echo %s >%s/ZEB/Repository && zeb ", recorded, directory) +
                                 format(command, directory);
        EXPECT_THAT(fails("rm -rf ../try && cp -pR . ../try && cd ../try && " + line),
                    EndsWith("illegal source repository\n"))
            << line;
      }
    }
  }
  EXPECT_EQ(whole_repository(), before);
  EXPECT_EQ(ok("ls $SCRATCH/outside"), "a,v\n");
}

TEST_F(Commit, NeverWritesOverAnRcsFileThatItCannotRead) {
  edit("new", "");
  ok("zeb -Q add new");
  write(repo("proj/new,v"), "not RCS;\n");
  for (const char* command : {"zeb commit -m m", "zeb commit -r 2 -m m new"}) {
    EXPECT_THAT(fails(command),
                HasSubstr("`$ZEBROOT/proj/new,v' does not appear to be a valid rcs file\n"));
  }
  EXPECT_EQ(stored("new"), "not RCS;\n");
}

TEST_F(Commit, AConflictMustBeLookedAtFirst) {
  ok("cp -pR . ../other");
  edit("../other/a", "theirs\n");
  edit("a", "ours\n");
  ok("cd ../other && zeb commit -m theirs");
  EXPECT_EQ(fails("zeb -q commit -m m"),
            "zeb commit: Up-to-date check failed for `a'\n"
            "zeb [commit aborted]: correct above errors first!\n");
  run("zeb update");
  EXPECT_THAT(fails("zeb commit -m m"), HasSubstr("`a' had a conflict and has not been modified"));
  // Writes the same text back with a new time. That alone lets the commit through, with a warning
  // about the conflict marks in place of the refusal.
  edit("a", read("a"));
  EXPECT_EQ(run("zeb -q commit -m m").err,
            "zeb commit: warning: file `a' seems to still contain conflict indicators\n");
  EXPECT_EQ(entry("a"), "1.3//");
}

TEST_F(Commit, AFileNamedTwiceIsCommittedOnceAndATwinCannotUndoIt) {
  ok("cp -pR . ../twin");
  edit("sub/c", "ours\n");
  edit("../twin/sub/c", "theirs\n");
  // sub/c is reached by name and again through the dot, yet gets only revision 1.2. The twin is
  // still based on the revision before that, so its check fails and `ours' stays.
  EXPECT_THAT(fails("zeb commit -m m sub/c . ../twin"),
              EndsWith("Up-to-date check failed for `../twin/sub/c'\n"));
  EXPECT_THAT(stored("sub/c"), StartsWith("head\t1.2;"));
  EXPECT_EQ(ok("zeb -Q checkout -p proj/sub/c"), "ours\n");
}

TEST_F(Commit, OptionsLimitOrWidenWhatIsCommitted) {
  edit("sub/c", "two\n");
  EXPECT_EQ(ok("zeb -n commit -m m && zeb commit -l -m m"), "");
  write(home("message"), "from a file\n");
  // -f takes in a and b without changes but does not go down into sub, though sub/c has an edit.
  // With -R, as below, it makes three.
  EXPECT_EQ(ok("zeb commit -f -F ~/message | grep ^Checking"), "Checking in a;\nChecking in b;\n");
  EXPECT_THAT(stored("a"), HasSubstr("log\n@from a file\n@"));
  // The pipe stays empty for the first second, so the message has to be read up to the end of the
  // input.
  EXPECT_EQ(ok("(sleep 1; echo from a pipe) | zeb commit -f -R -F /dev/stdin | grep -c ^Check"),
            "3\n");
  EXPECT_THAT(stored("a"), HasSubstr("log\n@from a pipe\n@"));
  EXPECT_THAT(fails("zeb commit -F x -m m"), HasSubstr("cannot specify both a message and a log"));
  EXPECT_THAT(fails("zeb commit -F x"), HasSubstr("cannot open log file x: No such file"));
}

TEST_F(Commit, ExpandsKeywordsInTheWorkingFile) {
  edit("a", "$Revision$\n");
  edit("b", "plain\n");
  ok("zeb -r commit -m m");
  EXPECT_EQ(read("a"), "$Revision: 1.2 $\n");
  EXPECT_EQ(ok("stat -c %a a b"), "444\n444\n");
  EXPECT_EQ(ok("zeb -q update"), "");
}

TEST_F(Commit, AsksForAMessageInEachDirectoryThatHasChanges) {
  edit("a", "two\n");
  edit("sub/c", "two\n");
  write(home("template"), "Reviewer:\n");
  rule("rcsinfo", "^proj$ ~/template");
  // Notes what the editor is shown, then adds `typed'. The message from one directory is offered
  // in the next, so in sub it holds `typed' once before the editor runs and twice after.
  write_script(home("editor"), "grep -v -e --- -e Enter -e ': $' $1 >>~/seen; echo typed >>$1");
  ok("zeb -e ~/editor commit");
  EXPECT_EQ(read(home("seen")),
            "\nReviewer:\nZEB: Committing in .\nZEB: Modified Files:\nZEB: \ta \n"
            "\nReviewer:\ntyped\nZEB: Committing in sub\nZEB: Modified Files:\nZEB: \tc \n");
  EXPECT_THAT(stored("sub/c"), HasSubstr("Reviewer:\ntyped\ntyped\n@"));

  // The same when the files are named.
  edit("a", "three\n");
  edit("sub/c", "three\n");
  ok("rm ~/seen && zeb -e ~/editor commit a sub/c");
  EXPECT_EQ(read(home("seen")),
            "\nReviewer:\nZEB: Committing in .\nZEB: Modified Files:\nZEB: \ta \n"
            "\nReviewer:\ntyped\nZEB: Committing in sub\nZEB: Modified Files:\nZEB: \tc \n");
}

TEST_F(Commit, FiltersMayObject) {
  edit("a", "two\n");
  edit("b", "two\n");
  const std::string before = whole_repository();
  write_script(home("object"), "echo \"$@\"; exit 1");
  rule("commitinfo", "^proj ~/object early");
  // The filter gets the argument from its rule first, then the repository directory and the names
  // of the files. Its output shows that it runs even under -n.
  EXPECT_EQ(run("zeb -nq commit -m m"),
            (Outcome{1, "early $ZEBROOT/proj a b\n",
                     "zeb commit: Pre-commit check failed\n"
                     "zeb [commit aborted]: correct above errors first!\n"}));
  rule("commitinfo", "ALL /no/such/filter x");
  EXPECT_THAT(fails("zeb commit -m m"), HasSubstr("find pre-commit filter `/no/such/filter': No"));
  // Lets the first check pass so that the next one is reached: verifymsg then refuses the message
  // `m', which lacks the word `ticket'.
  rule("commitinfo", "DEFAULT true");
  rule("verifymsg", "DEFAULT grep -q ticket");
  EXPECT_THAT(fails("zeb commit -m m"), EndsWith("aborted]: Message verification failed\n"));
  rule("editinfo", "DEFAULT false");
  EXPECT_THAT(fails("zeb commit a"), EndsWith("aborted]: Logfile verification failed\n"));
  EXPECT_EQ(whole_repository(), before);
  // The editinfo rule would still fail, but it does not stop a commit whose message comes from -m.
  ok("zeb commit -m 'ticket 7'");
}

TEST_F(Commit, ReportsWhatWasCommittedToLoginfoAndTheModulesProgram) {
  rule("loginfo", "DEFAULT echo %{sVv}");
  write("ZEB/Checkin.prog", "echo told\n");
  edit("a", "two\n");
  edit("new", "");
  ok("zeb -Q add new && zeb -Q remove -f b");
  // %{sVv} gives name, old revision and new revision, here with the added file first, then the
  // changed one, then the removed one. NONE stands for a side that does not exist, and the old
  // revision of a removed file carries a minus sign.
  EXPECT_THAT(
      ok("zeb commit -m m"),
      EndsWith("done\nproj new,NONE,1.1 a,1.1.1.1,1.2 b,-1.1.1.1,NONE\n"
               "zeb commit: Executing ''echo' 'told' '$ZEBROOT/proj''\ntold $ZEBROOT/proj\n"));
  EXPECT_THAT(ok("zeb commit -n -f -m m new"), EndsWith("done\nproj new,1.1,1.2\n"));
  edit("a", "three\n");
  EXPECT_THAT(run("zeb commit -r 1.0 -m m a").out, EndsWith(" unlocked\n"));
}

TEST_F(Commit, StoresLineFeedsUnderTheOs2Conventions) {
  use_os2_conventions();
  edit("a", "$Revision$\r\ntext\r\n");
  edit("data", "raw\r\n");
  ok("zeb -Q add -kb data && zeb commit -m m");
  // Text is stored with bare line feeds and has its carriage returns again in the working file,
  // while data, added with -kb, is stored byte for byte.
  EXPECT_THAT(stored("a"), HasSubstr("@$Revision$\ntext\n@"));
  EXPECT_THAT(stored("data"), HasSubstr("@raw\r\n@"));
  EXPECT_EQ(read("a"), "$Revision: 1.2 $\r\ntext\r\n");
}

}  // namespace
}  // namespace zeb
