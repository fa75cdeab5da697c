/*
 * Runs `zeb add` in a scratch working copy and checks its messages, the entries it writes under
 * `ZEB` and what it makes in the repository. Files are only scheduled there, while a directory is
 * made in the repository at once. Each test starts from the same two committed files and puts
 * further state in place by writing administrative files directly or by running other commands.
 */
#include "support/cli.h"

namespace zeb {
namespace {

class AddTest : public CliTest {
 protected:
  void SetUp() override { start_project({{"a", "one\n"}, {"sub/-b", "two\n"}}); }
};

TEST_F(AddTest, SchedulesFilesWithTheirKeywordModeAndDescription) {
  // The rule lies in `sub`, so it gives `sub/y.png` the mode `-kb` and leaves `x.png` at the top
  // without one.
  write("sub/.zebwrappers", "*.png -k 'b'\n");
  EXPECT_EQ(run("touch x.png sub/y.png sub/z.png; zeb add -m 'what it is' sub/y.png x.png"),
            (Outcome{0, "",
                     "zeb add: scheduling file `sub/y.png' for addition\n"
                     "zeb add: scheduling file `x.png' for addition\n"
                     "zeb add: use 'zeb commit' to add these files permanently\n"}));
  // The run under `-n` must leave no entry, or the second would find the file already entered. In
  // that one `-ko` beats the wrapper's `b`.
  ok("zeb -n add sub/z.png && zeb add -ko sub/z.png");
  EXPECT_EQ(ok("grep -h png ZEB/Entries sub/ZEB/Entries"),
            "/x.png/0/Initial x.png//\n/y.png/0/Initial y.png/-kb/\n/z.png/0/Initial z.png/-ko/\n");
  // The description waits in this file beside the entries.
  EXPECT_EQ(read("ZEB/x.png,t"), "what it is");
}

TEST_F(AddTest, RefusesWhatCannotBeAddedAndGoesOn) {
  // `theirs` gets an RCS file but no entry here, which is how a file added from another working
  // copy looks.
  ok("mkdir Attic 'd,V' 'cr\r'; touch 'x\ny' new theirs; "
     "cp $ZEBROOT/proj/a,v $ZEBROOT/proj/theirs,v");
  // One command takes all the names, so each refusal has to let the next name have its turn. The
  // first `new` is added without a word because of `-q`; the second finds its entry. The closing
  // hint speaks of one file, as only one was added.
  EXPECT_EQ(fails("zeb -q add ZEB/ sub/.. sub/ZEB Attic d,V 'x\ny' 'cr\r' none a theirs new new"),
            "zeb add: cannot add special file `ZEB'; skipping\n"
            "zeb add: cannot add special file `sub/..'; skipping\n"
            "zeb add: cannot add a `ZEB' directory\n"
            "zeb add: cannot add `Attic': the name is reserved\n"
            "zeb add: cannot add `d,V': the name is reserved\n"
            "zeb add: cannot add `x\ny': the name holds a line feed\n"
            "zeb add: cannot add `cr\r': the name ends in a carriage return\n"
            "zeb add: nothing known about none\n"
            "zeb add: a already exists, with version number 1.1.1.1\n"
            "zeb add: theirs added independently by second party\n"
            "zeb add: new has already been entered\n"
            "zeb add: use 'zeb commit' to add this file permanently\n");
  EXPECT_THAT(fails("zeb add -kb"), StartsWith("Usage: zeb add [-k rcs-kflag]"));
  // The name is a directory in the repository and a file here. This ends the command, unlike the
  // refusals above.
  EXPECT_THAT(fails("mkdir $ZEBROOT/proj/clash; touch clash; zeb add clash"),
              EndsWith("zeb [add aborted]: illegal filename overlap\n"));
}

TEST_F(AddTest, FollowsABranchButNoOtherTag) {
  write("new", "");
  // `N` marks a tag that is no branch and `T` one that may be a branch; only the latter lets the
  // file be added, and its entry then carries the tag.
  write("ZEB/Tag", "Nstart\n");
  EXPECT_EQ(fails("zeb add new"), "zeb add: cannot add file on non-branch tag start\n");
  write("ZEB/Tag", "Tvendor\n");
  EXPECT_THAT(run("zeb add new").err,
              StartsWith("zeb add: scheduling file `new' for addition on branch `vendor'\n"));
  EXPECT_THAT(read("ZEB/Entries"), HasSubstr("/new/0/Initial new//Tvendor\n"));
}

TEST_F(AddTest, MakesADirectoryInTheRepositoryAtOnce) {
  // The log program, the attribute line and the sticky tag are set up first, because adding the
  // directory has to use all three.
  write(repo("ZEBROOT/loginfo"), "ALL echo %s >>" + scratch() + "/log\n");
  write(repo("proj/sub/ZEB/fileattr"), "D\t_watched=\n");
  write("sub/ZEB/Tag", "Tvendor\n");
  ok("mkdir sub/new; zeb -n add sub/new");
  EXPECT_FALSE(exists(repo("proj/sub/new")) || exists("sub/new/ZEB"));
  // The files of a directory that the same command adds are told of as if it had been made.
  EXPECT_THAT(run("touch sub/new/f; zeb -n add sub/new sub/new/f").err,
              EndsWith("zeb add: scheduling file `sub/new/f' for addition on branch `vendor'\n"
                       "zeb add: use 'zeb commit' to add this file permanently\n"));
  EXPECT_FALSE(exists(repo("proj/sub/new")) || exists("sub/new/ZEB"));

  EXPECT_EQ(run("zeb add sub/new/"),
            (Outcome{0,
                     "Directory $ZEBROOT/proj/sub/new added to the repository\n"
                     "--> Using per-directory sticky tag `vendor'\n"}));
  // The new directory takes over its parent's sticky tag and the parent's default attributes.
  EXPECT_EQ(ok("cat sub/new/ZEB/Repository sub/new/ZEB/Tag $ZEBROOT/proj/sub/new/ZEB/fileattr"),
            "$ZEBROOT/proj/sub/new\nTvendor\nD\t_watched=\n");
  EXPECT_EQ(permissions(repo("proj/sub/new")), 0775U);
  EXPECT_EQ(read(scratch() + "/log"), "proj/sub/new - New directory\n");
  EXPECT_THAT(read("sub/ZEB/Entries"), HasSubstr("D/new////\n"));
  // Adding it a second time gives a message but still status 0.
  EXPECT_EQ(run("zeb add sub/new"), (Outcome{0, "", "zeb add: sub/new/ZEB already exists\n"}));
}

TEST_F(AddTest, FailsIfTheDirectoryCannotBeMade) {
  // In the repository `one` is a plain file and `two` a dangling link; mkdir does not follow the
  // link and fails with `File exists`.
  ok("mkdir one two; touch $ZEBROOT/proj/one; ln -s nowhere $ZEBROOT/proj/two");
  EXPECT_EQ(fails("zeb add one"), "zeb add: $ZEBROOT/proj/one is not a directory; one not added\n");
  EXPECT_EQ(fails("zeb add two"), "zeb add: cannot mkdir $ZEBROOT/proj/two: File exists\n");
  EXPECT_FALSE(exists("one/ZEB") || exists("two/ZEB"));
  // Here the obstacle is in the working copy. It has to be noticed before the repository is
  // touched, or `proj/three` would be left behind.
  ok("mkdir three; echo mine >three/ZEB");
  EXPECT_EQ(fails("zeb add three"), "zeb add: three/ZEB already exists\n");
  EXPECT_FALSE(exists(repo("proj/three")));
}

TEST_F(AddTest, TakesBackARemoval) {
  // `a` is put back by hand after its removal, whereas `sub/-b` stays away. Only the second can be
  // resurrected, and its text is fetched again.
  ok("zeb remove -f a sub/-b; touch a sub/new");
  EXPECT_EQ(fails("zeb add a"),
            "zeb add: a should be removed and is still there (or is back again)\n");
  EXPECT_THAT(run("zeb add sub/-b sub/new").err,
              StartsWith("zeb add: sub/-b, version 1.1.1.1, resurrected\n"));
  EXPECT_EQ(read("sub/-b"), "two\n");
  // Only `sub/new` is listed, so the resurrected file counts as unchanged.
  EXPECT_EQ(ok("zeb -q update sub"), "A sub/new\n");
}

TEST_F(AddTest, AddsAgainWhatWasRemovedForGood) {
  // The copy is taken between the removal and its commit. It therefore still holds a pending
  // removal of `a`, while the repository has meanwhile recorded the file as dead.
  ok("zeb remove -f a && cp -r . ../other && zeb commit -m gone");
  EXPECT_EQ(fails("cd ../other; zeb add a"),
            "zeb add: cannot resurrect a; RCS file removed by second party\n");
  // A directory cannot take the name either, since the RCS file of the dead `a` still exists.
  EXPECT_THAT(fails("mkdir a; zeb add a"),
              EndsWith("zeb [add aborted]: same name already exists in the repository.\n"));
  EXPECT_THAT(run("rmdir a; touch -t 200101010000 a; zeb add a").err,
              StartsWith("zeb add: re-adding file a (in place of dead revision 1.2)\n"));
  // A file added again is entered with its modification time, set by `touch`, where a new one gets
  // `Initial` and its name.
  EXPECT_THAT(read("ZEB/Entries"), HasSubstr("/a/0/Mon Jan  1 00:00:00 2001//\n"));
}

}  // namespace
}  // namespace zeb
