/*
 * Runs `zeb admin` on a file with a ready-made history and compares the RCS file, or what `zeb
 * log` makes of it, before and after. The history has a trunk up to 1.4 and branches, one of them
 * named FIX. Three rules run through the tests: the changes to a file are made together or not at
 * all, deleting revisions leaves the others' texts alone, and arguments are read relative to the
 * starting directory.
 */
#include <map>

#include "base/strings.h"
#include "support/sample_history.h"

namespace zeb {
namespace {

class Admin : public SampleHistoryTest {
 protected:
  std::string history() const { return read(repo("proj/f,v")); }

  /// The stored text of each revision.
  std::map<std::string, std::string> texts() const {
    std::map<std::string, std::string> texts;
    // `-ko` leaves keywords as they are stored, so two results differ only if the stored text
    // does.
    for (const std::string& number : line2argv(listed())) {
      texts[number] = ok(concat("zeb -Q update -p -ko -r ", number, " f"));
    }
    return texts;
  }
};

TEST_F(Admin, MakesAllChangesInOneGo) {
  // NEW takes the revision of R1, 1.2, before `-nR1` deletes that name. `eve` is added and erased
  // again by the same command, and `ann` goes as well, which leaves bob, cat and dan. `-sStab`
  // names no revision and marks 1.4. In the `-m` value the first colon ends the number, so the
  // message keeps its own colon but loses its trailing blanks.
  EXPECT_EQ(run("zeb admin -bFIX -U -c '// ' -ko -t-Numbers -a 'cat,dan eve' -e ann,eve "
                "-nNEW:R1 -NR2: -nR1 -sStab -sOld:1.1 -m'1.1:Start: here  ' f"),
            (Outcome{0, "RCS file: $ZEBROOT/proj/f,v\ndone\n"}));
  EXPECT_THAT(ok("zeb log -t f"),
              HasSubstr("branch: 1.2.2\nlocks:\n\tcat: 1.2.2.2\naccess list:\n\tbob\n\tcat\n\tdan\n"
                        "symbolic names:\n\tNEW: 1.2\n\tR2: 1.2.2.2\n\tFIX: 1.2.0.2\n"
                        "keyword substitution: o\ntotal revisions: 9\ndescription:\nNumbers\n="));
  EXPECT_THAT(history(), HasSubstr("comment\t@// @;"));
  EXPECT_EQ(listed("-sStab,Old"), "1.4 1.1");
  EXPECT_THAT(ok("zeb log -r1.1 f"), HasSubstr(";\nStart: here\n="));

  // A bare `-b` clears the default branch. Without a file name the command walks the current
  // directory.
  EXPECT_EQ(run("zeb admin -q -b -L"), (Outcome{0, "", "zeb admin: Administrating .\n"}));
  EXPECT_THAT(ok("zeb log -h f"), HasSubstr("branch:\nlocks: strict\n"));
}

TEST_F(Admin, OneRefusalLeavesTheFileAsItWas) {
  const std::string before = history();
  const std::pair<std::string, std::string> cases[] = {
      {"-bR1", "f,v: Symbolic name R1 is undefined.\n"},
      {"-nABSENT", "f,v: Symbolic name ABSENT is undefined.\n"},
      {"-nR1:1.3", "f,v: symbolic name R1 already bound to 1.2\n"},
      {"-nHEAD:1.3", "Attempt to add reserved tag name HEAD\n"},
      {"-o::", "no valid revisions specified in `-o::' option\n"},
      {"-o1.2", "f,v: can't remove branch point 1.2\n"},
      {"-mtext", "f,v: -m option lacks revision number\n"},
      {"-m1.9:text", "f,v: no such revision 1.9\n"},
      {"-sRel:1.9", "f,v: can't set state of nonexisting revision 1.9\n"},
      {"-l1.9", "f,v: revision 1.9 absent\n"},
      {"-s 'a;b'", "a;b"},
      {"-a 'a;b'", "a;b"},
      {"'-b1;2'", "1;2"},
  };
  for (const auto& [option, message] : cases) {
    // `-U` alone would alter the file. Together with each faulty option it shows that the valid
    // half is not stored either.
    const std::string messages = fails("zeb admin -U " + option + " f");
    EXPECT_THAT(messages, HasSubstr(message));
    EXPECT_THAT(messages, EndsWith("zeb admin: cannot modify RCS file for `f'\n"));
  }
  // A dry run has to leave the file alone as well; the comparison below covers it and all the
  // refusals above.
  ok("zeb -n admin -U f");
  EXPECT_EQ(history(), before);
}

TEST_F(Admin, RefusesFaultyOptionsAtOnce) {
  const std::string hint = "zeb [admin aborted]: specify zeb -H admin for usage information\n";
  EXPECT_EQ(fails("zeb admin -b -b f"), "zeb admin: duplicate 'b' option\n" + hint);
  EXPECT_EQ(fails("zeb admin -L -U f"), "zeb admin: -U and -L are incompatible\n" + hint);
  for (const std::string option : {"-i", "-x", "-Y"}) {
    EXPECT_THAT(fails("zeb admin " + option + " f"), EndsWith(hint));
  }
  // A revision number has a meaning only within one file, so it is refused where no file is named.
  // A range with a number at just one end is refused too.
  for (const std::string option : {"-l1.2", "-b1.2.2", "-m1.2:text", "-oR2::1.4"}) {
    EXPECT_THAT(fails("zeb admin " + option), EndsWith("attempt to specify a numeric revision\n"));
  }
  EXPECT_THAT(fails("zeb admin"), StartsWith("Usage: zeb admin rcs-options files...\n"));
}

TEST_F(Admin, TheRevisionsThatRemainKeepTheirTexts) {
  const std::string sound = history();
  const auto before = texts();
  // `1.3:` runs on to the end of the trunk, so 1.4 goes too, while `1.3::1.4` leaves out both ends
  // and finds nothing between them. `1.2.2.1.2.1` lies on a branch of a branch.
  const std::pair<std::string, std::string> cases[] = {
      {"-o1.3", "1.3"},
      {"-o1.3:", "1.3 1.4"},
      {"-o1.3 -m1.2:text", "1.3"},
      {"-o1.2.4.1", "1.2.4.1"},
      {"-o1.2.2.1.2.1:", "1.2.2.1.2.1"},
      {"-o1.3::1.4", ""},
  };
  for (const auto& [options, deleted] : cases) {
    // Every case starts from the same file; otherwise the deletions would add up and `before`
    // would no longer apply.
    write(repo("proj/f,v"), sound);
    ok("zeb admin " + options + " f");
    auto remaining = before;
    // Erasing the deleted numbers from the earlier texts gives the expected result, so a missing
    // revision is caught as well as a changed text.
    for (const std::string& number : line2argv(deleted)) remaining.erase(number);
    EXPECT_EQ(texts(), remaining) << options;
  }
}

TEST_F(Admin, ReadsEachNamedFileOnceFromTheStartingDirectory) {
  ok("mkdir sub && zeb add sub && touch sub/g && zeb add sub/g && zeb commit -m more");
  // Standard input can be read only once, yet both `f` and `sub/g` must receive the text, hence
  // the count of 2.
  ok("zeb admin -t", "Typed.\n");
  EXPECT_EQ(ok("zeb log -t | grep -c Typed"), "2\n");
  // The walk changes into `sub` before it reaches `g`, from where `../text` would be another path.
  // Both files must therefore be read as seen from the start.
  ok("echo Filed. >../text && cp $ZEBROOT/proj/f,v .. && zeb admin -t../text -A ../f,v");
  EXPECT_THAT(ok("zeb log -tN sub/g"), HasSubstr("access list:\n\tann\n\tbob\n"));
  EXPECT_THAT(ok("zeb log -t sub/g"), HasSubstr("description:\nFiled.\n"));
}

TEST_F(Admin, WatchersHearOfABrokenLock) {
  // `cat` watches commits to `f` and, in the sample history, holds the lock on 1.2.2.2. The notify
  // program appends its messages to a file, so an absent file means that nobody was told.
  write(repo("proj/ZEB/fileattr"), "Ff\t_watchers=cat>commit\n");
  write(repo("ZEBROOT/notify"), "ALL (echo %s; cat) >>$ZEBROOT/../mail\n");
  EXPECT_THAT(fails("zeb admin -lFIX f"), HasSubstr("Revision 1.2.2.2 is already locked by cat"));
  // `-uFIX` alone would break the lock, but the unknown tag has the whole command refused, so no
  // message may go out.
  fails("zeb admin -uFIX -nABSENT f");
  // Locking and unlocking one's own revision tells nobody. The two options act in the order given.
  EXPECT_EQ(ok("zeb admin -q -l -u f"), "1.4 locked\n1.4 unlocked\n");
  EXPECT_FALSE(exists(scratch() + "/mail"));

  EXPECT_EQ(ok("zeb admin -q -uFIX -lFIX f"), "1.2.2.2 unlocked\n1.2.2.2 locked\n");
  EXPECT_THAT(read(scratch() + "/mail"), StartsWith("cat\nproj f\n"));
}

TEST_F(Admin, PassesOverFilesWithoutAHistory) {
  // `new` has an entry but no RCS file yet, and `unknown` has neither; both are passed over with
  // status 0. Below, `f` has an entry for a committed revision, so a missing RCS file is an error.
  ok("touch new unknown && zeb add new");
  EXPECT_EQ(run("zeb admin -U new unknown"),
            (Outcome{0, "", "zeb admin: cannot admin newly added file `new'\n"}));
  EXPECT_EQ(fails("rm $ZEBROOT/proj/f,v && zeb admin -U f"),
            "zeb admin: cannot find revision control file for f\n");
}

}  // namespace
}  // namespace zeb
