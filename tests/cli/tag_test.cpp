/*
 * Checks the tag and rtag commands: which revision a tag ends up on, when it is refused, and what
 * the taginfo filters hear. The fixture gives its two files different revisions, so a tag over
 * both shows that each file is judged by itself. Results are read from the RCS files with sed
 * rather than through the program under test. Many tests end by checking that a refused command
 * left no tag on any file, since checks and filters must finish before the first write.
 */
#include <tuple>

#include "support/cli.h"

namespace zeb {
namespace {

class Tag : public CliTest {
 protected:
  /// `a` and `sub/b` at the vendor's revision, which for `a` is followed by 1.2.
  Tag() {
    // The constructor runs anew for each test, so the tags of one test are unknown to the next.
    start_project({{"a", "one\n"}, {"sub/b", "two\n"}});
    ok("echo more >>a && touch -d 2002-01-01 a && zeb -Q commit -m more");
  }

  /// The number that a tag holds in an RCS file.
  std::string number(const std::string& tag, const std::string& file) {
    // Prints the digits and dots after the tag's name in the list of symbols. A tag that is not
    // there matches no line, so the result is an empty string, which tests use to show its
    // absence.
    return ok("sed -n 's/^\\t" + tag + ":\\([0-9.]*\\).*/\\1/p' $ZEBROOT/proj/" + file +
              ",v | tr -d '\\n'");
  }

  void set_taginfo(const std::string& body) {
    // The filter's arguments are the tag, the operation (add, mov or del), the repository
    // directory and then pairs of file and revision. Calling this again replaces both the script
    // and its line in taginfo.
    write_script(home("filter"), body);
    write(repo("ZEBROOT/taginfo"), "ALL " + home("filter") + "\n");
  }
};

TEST_F(Tag, NamesTheWorkingRevisionsOnceAndMovesOnlyWhenForced) {
  EXPECT_EQ(run("zeb tag T"),
            (Outcome{0, "T a\nT sub/b\n", "zeb tag: Tagging .\nzeb tag: Tagging sub\n"}));
  EXPECT_EQ(ok("zeb tag T"), "");
  EXPECT_EQ(ok("zeb tag -r start T"),
            "W a : T already exists on version 1.2 : NOT MOVING tag to version 1.1.1.1\n");
  // The dry run prints the move that it would make, but T stays on 1.2 as the next line shows.
  EXPECT_EQ(ok("zeb -n tag -F -r start T"), "T a\n");
  EXPECT_EQ(number("T", "a"), "1.2");
  // The date lies between the import of September 2001 and revision 1.2, so it selects 1.1.1.1.
  EXPECT_EQ(ok("zeb tag -F -D 2001-12-01 T"), "T a\n");
  EXPECT_EQ(number("T", "a"), "1.1.1.1");

  EXPECT_EQ(run("zeb tag -l -d T"), (Outcome{0, "D a\n", "zeb tag: Untagging .\n"}));
  EXPECT_EQ(ok("zeb tag -d T"), "D sub/b\n");
}

TEST_F(Tag, StartsANewBranchEachTime) {
  ok("zeb tag -b first a && zeb tag -b second a");
  // A branch without revisions is stored with a zero before its last number, and such branches get
  // even numbers: 2, then 4. The refused third attempt had already worked out 6.
  EXPECT_EQ(number("first", "a"), "1.2.0.2");
  EXPECT_EQ(number("second", "a"), "1.2.0.4");
  EXPECT_EQ(ok("zeb tag -b first a"),
            "W a : first already exists on branch 1.2 : NOT MOVING tag to branch 1.2.0.6\n");
}

TEST_F(Tag, ChangesNothingIfAnyFileIsRefused) {
  append("sub/b", "changed\n");
  // a would pass and comes first, so the empty number below proves that all files are checked
  // before any is written.
  EXPECT_EQ(fails("zeb tag -c T"),
            "zeb tag: sub/b is locally modified\n"
            "zeb [tag aborted]: correct the above errors first!\n");
  ok("touch sub/new && zeb add sub/new");
  EXPECT_THAT(fails("zeb tag T"), StartsWith("zeb tag: nothing known about new\n"));
  EXPECT_EQ(number("T", "a"), "");
}

TEST_F(Tag, RefusesFaultyCommandLines) {
  for (const auto& [command, complaint] : std::vector<std::pair<const char*, const char*>>{
           {"zeb tag", "Usage: zeb tag [-lRF]"},
           {"zeb rtag T", "Usage: zeb rtag [-aflRnF]"},
           {"zeb tag -q T", "-q or -Q must be specified before \"tag\""},
           {"zeb tag -r start -D now T", "-r and -D options are mutually exclusive"},
           {"zeb tag a.b", "must not contain the characters"},
           {"zeb tag BASE a", "Attempt to add reserved tag name BASE"},
           {"zeb tag HEAD a", "Attempt to add reserved tag name HEAD"},
           {"zeb tag -d HEAD", "Attempt to delete reserved tag name HEAD"},
           {"zeb rtag -F HEAD proj", "Attempt to add reserved tag name HEAD"},
           {"zeb rtag -d BASE proj", "Attempt to delete reserved tag name BASE"},
           {"zeb rtag -f -r BASE T proj", "-r BASE needs a working copy"},
           {"zeb tag -r none T", "no such tag none"},
           {"zeb rtag -r none T proj", "no such tag none"},
           {"zeb rtag T nothing", "cannot find module `nothing' - ignored"},
       }) {
    EXPECT_THAT(fails(command), HasSubstr(complaint));
  }
}

TEST_F(Tag, ANumberMovesATagOnlyWhenForcedAndOnlyToWhatTheFileHas) {
  ok("zeb -Q tag -r start REL");
  set_taginfo("echo \"$@\"");
  // Each command, what it prints (the filter's line first) and where `REL` is on `a` after it.
  for (const auto& [command, out, on_a] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"rtag -f -r 1.7 REL proj/a",
            "REL add $ZEBROOT/proj\n"
            "W proj/a : REL already exists on version 1.1.1.1 : NOT MOVING tag to version 1.2\n",
            "1.1.1.1"},
           {"rtag -F -f -r 1.7 REL proj/a", "REL mov $ZEBROOT/proj a 1.2\n", "1.2"},
           {"rtag -r 1.1.1 REL proj/a",
            "REL add $ZEBROOT/proj\n"
            "W proj/a : REL already exists on version 1.2 : NOT MOVING tag to branch 1.1.1\n",
            "1.2"},
           {"rtag -F -r 1.1.1 REL proj/a", "REL mov $ZEBROOT/proj a 1.1.1\n", "1.1.1"},
           {"rtag -r 1.1.1 REL proj/a", "REL add $ZEBROOT/proj\n", "1.1.1"},
           {"tag -f -r 1.7 REL a",
            "REL add $ZEBROOT/proj\n"
            "W a : REL already exists on branch 1.1.1.1 : NOT MOVING tag to version 1.2\n",
            "1.1.1"},
           {"tag -F -f -r 1.5.2 REL a", "REL mov $ZEBROOT/proj a 1.2\n", "1.2"},
           {"rtag -F -f -r 1.5.2 REL proj/a", "REL mov $ZEBROOT/proj\n", "1.2"},
       }) {
    // With -f a revision the file lacks falls back to the head, so 1.7 and 1.5.2 both mean 1.2. A
    // branch number is stored as given: 1.1.1 stays 1.1.1. Where the tag will not change, the
    // filter hears the directory without a file, as in the last row, where REL is on 1.2 already.
    EXPECT_EQ(ok("zeb -Q " + command), out) << command;
    EXPECT_EQ(number("REL", "a"), on_a) << command;
  }
}

TEST_F(Tag, RevisionBaseIsTheOneInEachEntry) {
  ok("zeb -Q update -r start a");
  set_taginfo("echo \"$@\"");
  EXPECT_EQ(ok("zeb -Q tag -r BASE T"),
            "T add $ZEBROOT/proj a 1.1.1.1\nT add $ZEBROOT/proj/sub b 1.1.1.1\n");
  EXPECT_EQ(number("T", "a"), "1.1.1.1");
  // The entry now stands for a removal not yet committed, so sub/b is skipped with status 0 and
  // the filter gets no file name.
  ok("zeb -Q remove -f sub/b");
  EXPECT_EQ(run("zeb tag -F -r BASE U sub/b"),
            (Outcome{0, "U mov $ZEBROOT/proj/sub\n",
                     "zeb tag: skipping removed but un-commited file `b'\n"}));
  EXPECT_EQ(number("U", "sub/b"), "");
}

TEST_F(Tag, AnEntryThatNamesNoRevisionStopsTheTagBeforeAnyFileHasIt) {
  // a has a sound entry and is looked at first, so it would carry T if tagging began before sub/b
  // was checked.
  ok("sed -i 's|^/b/[^/]*/|/b/abc/|' sub/ZEB/Entries");
  for (const char* command : {"zeb -Q tag T", "zeb -Q tag -r BASE T"}) {
    EXPECT_EQ(fails(command),
              "zeb tag: invalid revision number `abc' in the entry for sub/b\n"
              "zeb [tag aborted]: correct the above errors first!\n");
  }
  EXPECT_EQ(number("T", "a"), "");
}

TEST_F(Tag, AnEntryForARevisionThatTheFileNoLongerHasStopsTheTag) {
  // The revision is deleted from the RCS file while the entry for a still names 1.2.
  ok("zeb -Q admin -o1.2 a");
  for (const char* command : {"zeb -Q tag T", "zeb -Q tag -b T", "zeb -Q tag -r BASE T"}) {
    EXPECT_EQ(fails(command),
              "zeb tag: revision `1.2' in the entry for a is not in `$ZEBROOT/proj/a,v'\n"
              "zeb [tag aborted]: correct the above errors first!\n")
        << command;
  }
  EXPECT_EQ(number("T", "a") + number("T", "sub/b"), "");
}

TEST_F(Tag, RemembersAValidTagByReplacingTheWholeList) {
  ok("zeb -Q tag T && zeb -Q tag U && zeb -Q update -r T");
  // A second name for the list stands for a reader who opened it before the next tag was found.
  ok("ln $ZEBROOT/ZEBROOT/val-tags $HOME/seen && zeb -Q update -r U");
  EXPECT_EQ(read(repo("ZEBROOT/val-tags")), "T y\nU y\n");
  EXPECT_EQ(read(home("seen")), "T y\n");
}

TEST_F(Tag, AListThatCannotBeReadIsNeverTakenForAnEmptyOne) {
  // A directory can be opened for reading but not read, which tells a failed read from a list that
  // does not exist.
  ok("zeb -Q tag T && mkdir $ZEBROOT/ZEBROOT/val-tags");
  EXPECT_EQ(fails("zeb -Q update -r T"),
            "zeb [update aborted]: cannot read $ZEBROOT/ZEBROOT/val-tags: Is a directory\n");
  ok("cd $ZEBROOT/ZEBROOT && chmod u+w modules && rm modules && mkdir modules");
  EXPECT_EQ(fails("zeb checkout -c"),
            "zeb checkout: cannot read file in mydbm_load_file: Is a directory\n"
            "zeb [checkout aborted]: failed to open the modules file\n");
  // checkout -c needs the modules file and aborts, whereas rtag reports the error and carries on.
  EXPECT_EQ(run("zeb -Q rtag U proj"),
            (Outcome{0, "", "zeb rtag: cannot read file in mydbm_load_file: Is a directory\n"}));
}

TEST_F(Tag, AsksTheFiltersFirst) {
  // The filter refuses the tag named bad and accepts the others.
  set_taginfo("echo \"$@\"; test $1 != bad");
  EXPECT_EQ(ok("zeb -Q tag T"), "T add $ZEBROOT/proj a 1.2\nT add $ZEBROOT/proj/sub b 1.1.1.1\n");
  EXPECT_EQ(ok("zeb -Q rtag -F -r start T proj"),
            "T mov $ZEBROOT/proj a 1.1.1.1\nT mov $ZEBROOT/proj/sub\n");
  // The filters hear nothing of a directory that the module leaves out.
  EXPECT_EQ(ok("zeb -Q rtag U '!proj/sub' proj"), "U add $ZEBROOT/proj a 1.2\n");
  EXPECT_THAT(fails("zeb rtag bad proj"), HasSubstr("zeb rtag: Pre-tag check failed\n"));
  EXPECT_EQ(number("bad", "a"), "");
}

TEST_F(Tag, ReadsAFileOnlyOnceItHoldsTheWriteLock) {
  // While the command waits for a reader to leave, `a` gets another tag.
  ok("zeb -Q tag other a && cp $ZEBROOT/proj/a,v $HOME/newer && zeb -Q tag -d other a");
  for (const std::string command : {"tag T a", "rtag U proj/a"}) {
    // The file #zeb.rfl.x is a reader's lock, so the command started in the background has to
    // wait. Once it says so, a,v is replaced by the copy with `other` and the lock is lifted. A
    // command that had read a,v beforehand would write back a version without `other`. The log is
    // deleted so that the next round does not find the old message.
    ok("touch $ZEBROOT/proj/#zeb.rfl.x; zeb " + command +
       " 2>$HOME/log &\n"
       "until grep -qs waiting $HOME/log; do sleep 0.05; done; rm $HOME/log\n"
       "cp $HOME/newer $HOME/copy; mv -f $HOME/copy $ZEBROOT/proj/a,v; rm "
       "$ZEBROOT/proj/#zeb.rfl.x\n"
       "wait $!");
    EXPECT_EQ(number("other", "a"), "1.2") << command;
  }
}

TEST_F(Tag, RtagWorksOnModulesWithoutAWorkingCopy) {
  cd("..");
  write_script(home("program"), "echo tagged \"$@\"");
  // The program after -t runs once the module is tagged and gets the module's name and the tag.
  write(repo("ZEBROOT/modules"), "all -t " + home("program") + " proj\n");
  EXPECT_THAT(run("zeb rtag T all").out, EndsWith("tagged all T\n"));
  EXPECT_EQ(number("T", "a") + " " + number("T", "sub/b"), "1.2 1.1.1.1");
  EXPECT_THAT(read(repo("ZEBROOT/history")), EndsWith("|A|T|all\n"));

  // This -n follows the command, so it is rtag's own: the program does not run, but T is really
  // taken off a. The directory after the exclamation mark is left out and keeps T.
  EXPECT_EQ(run("zeb rtag -n -d T '!proj/sub' all"),
            (Outcome{0, "", "zeb rtag: Untagging proj\nzeb rtag: Ignoring proj/sub\n"}));
  EXPECT_EQ(number("T", "a") + " " + number("T", "sub/b"), " 1.1.1.1");

  // Without -b the branch number itself is stored. With -b the new branch starts at the revision
  // that 1.1.1 leads to, hence 1.1.1.1.0.2.
  ok("zeb rtag -r 1.1.1 alias proj/a && zeb rtag -b -r 1.1.1 branch proj/sub/b");
  EXPECT_EQ(number("alias", "a"), "1.1.1");
  EXPECT_EQ(number("branch", "sub/b"), "1.1.1.1.0.2");
}

TEST_F(Tag, RtagClearsTheTagOfRemovedFilesOnRequest) {
  ok("zeb -Q tag T && zeb -Q remove -f a && zeb -Q commit -m gone && zeb rtag -F T proj");
  // The commit moved a to the Attic, where rtag -F without -a leaves the old tag alone.
  EXPECT_EQ(number("T", "Attic/a"), "1.2");
  // T still names the live revision 1.2, so copy reaches the removed file too. Then -a clears T
  // there, since a has no current revision to give it.
  ok("zeb rtag -r T copy proj && zeb rtag -a T proj");
  EXPECT_EQ(number("copy", "Attic/a"), "1.2");
  EXPECT_EQ(number("T", "Attic/a"), "");
}

TEST_F(Tag, RtagTellsTheFiltersOfTheTagsThatItTakesOffRemovedFiles) {
  ok("zeb -Q tag T && zeb -Q remove -f a && zeb -Q commit -m gone");
  // The filter refuses deletions alone, so adding NEW passes and taking T off a does not.
  set_taginfo("echo \"$@\"; test $2 != del");
  // `a` gets no tag, so its dead revision is not named.
  EXPECT_EQ(ok("zeb -Q rtag -a NEW proj"),
            "NEW add $ZEBROOT/proj\nNEW add $ZEBROOT/proj/sub b 1.1.1.1\n");
  EXPECT_EQ(number("NEW", "Attic/a"), "");
  EXPECT_EQ(run("zeb -Q rtag -a T proj"),
            (Outcome{1, "T add $ZEBROOT/proj\nT del $ZEBROOT/proj a 1.2\nT add $ZEBROOT/proj/sub\n",
                     "zeb rtag: Pre-tag check failed\n"
                     "zeb [rtag aborted]: correct the above errors first!\n"}));
  // The refusal came before the change, so the removed file keeps T.
  EXPECT_EQ(number("T", "Attic/a"), "1.2");
}

}  // namespace
}  // namespace zeb
