/*
 * Checks what the options before a command's name do across many commands: -n must leave the disk
 * alone, -q and -Q must silence certain messages, and -t must trace the renaming of files. The
 * first two are driven by tables of commands, each with a piece of its expected output, that run
 * against one prepared project.
 */
#include "base/strings.h"
#include "support/cli.h"

namespace zeb {
namespace {

using ::testing::ContainsRegex;

class GlobalOptions : public CliTest {
 protected:
  // The order counts: `other` is checked out before the commit, so it has a newer `a` to fetch,
  // and the local changes come after the tag. `b` is modified, `n` added and `u` unknown, which
  // gives the tables something to report.
  GlobalOptions() {
    start_project({{"a", "one\n"}, {"b", "two\n"}, {"sub/c", "three\n"}});
    ok("cd .. && zeb -Q checkout -d other proj");
    ok("echo more >>a && zeb -Q commit -m more && zeb -Q tag -b dev");
    ok("echo local >>b && echo new >n && zeb -Q add n && echo stray >u");
    ok("zeb -Q edit b && zeb -Q watch add -a commit a");
    ok("echo mine >>../other/b && mkdir -p $SCRATCH/sources && echo v2 >$SCRATCH/sources/a");
  }

  /// Names, modes, sizes, times and contents of everything the commands could touch.
  std::string snapshot() const {
    // Times and modes are compared too, so a file rewritten with the same text shows, and one
    // created and deleted again shows in the time of its directory. Sorting makes up for find's
    // unspecified order.
    return ok(
        "cd $SCRATCH && find repo work home tmp -printf '%p %m %s %T@\\n' | sort"
        " && find repo work home -type f -exec cksum {} + | sort");
  }
};

TEST_F(GlobalOptions, NoCommandChangesAnythingUnderN) {
  struct Case {
    const char* command;  // Run in the working copy `proj`.
    const char* shows;    // Part of what it reports it would do.
  };
  const Case cases[] = {
      {"zeb -n add u", "scheduling file `u' for addition"},
      {"zeb -n admin -kb -o 1.1.1.1 a", "deleting revision 1.1.1.1"},
      {"zeb -n annotate a", "Annotations for a"},
      {"zeb -n checkout -d ../co proj", "New directory `../co' -- ignored"},
      {"cd .. && zeb -n checkout proj", "M proj/b"},
      {"zeb -n commit -m m", "Examining sub"},
      {"zeb -n diff", "> local"},
      {"zeb -n edit a && zeb -n unedit b", ""},
      {"zeb -n editors", "b\t"},
      {"cd .. && zeb -n export -r start -d ex proj", "New directory `ex' -- ignored"},
      {"zeb -n history -a -e", "proj"},
      {"cd $SCRATCH/sources && zeb -n import -m m proj vendor two", "C proj/a"},
      {"zeb -n init", ""},
      {"zeb -n log", "RCS file: $ZEBROOT/proj/a,v"},
      {"cd .. && zeb -n rdiff -r start proj", "+ more"},
      {"cd .. && zeb -n -Q release -d proj", ""},
      {"zeb -n remove -f a n", "file `a' still in working directory"},
      {"cd .. && zeb -n rtag -b br proj", "Tagging proj/sub"},
      {"zeb -n status", "Locally Added"},
      {"zeb -n tag -d start a b", "D b"},
      {"cd ../other && zeb -n update -A -d -P -j dev", "U a"},
      {"zeb -n watch on && zeb -n watch add -a all", ""},
      {"zeb -n watchers", "a\t"},
  };
  // One snapshot serves the whole table, since each row must leave the disk as it found it.
  const std::string before = snapshot();
  for (const auto& [command, shows] : cases) {
    const Outcome outcome = run(command);
    // The text shows that the command got as far as its work and did not leave things unchanged by
    // failing early; an empty string asks for nothing.
    EXPECT_THAT(outcome.out + outcome.err, HasSubstr(shows)) << command;
    EXPECT_EQ(snapshot(), before) << command;
  }
}

TEST_F(GlobalOptions, QuietOptionsLeaveOutOnlyWhatTheyExempt) {
  struct Case {
    const char* command;  // Run in the working copy `proj`, after "zeb", "zeb -q" or "zeb -Q".
    const char* text;
    bool under_q;
    bool under_Q;
  };
  const Case cases[] = {
      {"update", "Updating sub", false, false},
      {"update", "? u", true, false},
      {"status b", "Sticky Tag:\t\t(none)", true, false},
      {"log u", "nothing known about u", true, false},
      {"add u", "scheduling file `u' for addition", false, false},
      {"add u", "use 'zeb commit' to add this file permanently", true, true},
      {"remove a", "file `a' still in working directory", false, false},
      {"remove a", "1 file exists; remove it first", true, true},
      {"tag -F -b br a", "T a", true, false},
  };
  for (const auto& [command, text, under_q, under_Q] : cases) {
    for (const auto& [global, shown] : {std::pair{"", true}, {" -q", under_q}, {" -Q", under_Q}}) {
      // add and remove change the entries, which would alter the answer to the same command under
      // the next option. The tag is not restored, hence the -F in its row.
      ok("cp ZEB/Entries ../Entries");
      const Outcome outcome = run(concat("zeb", global, " ", command));
      // Comparing with `shown` tests for the text's absence as well as its presence.
      EXPECT_EQ((outcome.out + outcome.err).find(text) != std::string::npos, shown)
          << "zeb" << global << " " << command << "\n"
          << outcome;
      ok("cp ../Entries ZEB/Entries");
    }
  }
}

TEST_F(GlobalOptions, UnderQRtagPassesOverAFileWithoutRevisionsSilently) {
  // With -f every file that has any revision has one to tag.
  write(repo("proj/empty,v"), "head\t;\naccess;\nsymbols;\nlocks; strict;\n\n\ndesc\n@@\n");
  // -f falls back on the head revision, but `head` is empty here. Message and status 1 go
  // together: -q takes away both.
  EXPECT_EQ(run("zeb rtag -f one proj"),
            (Outcome{1, "",
                     "zeb rtag: Tagging proj\n"
                     "zeb rtag: cannot find tag `head' in `$ZEBROOT/proj/empty,v'\n"
                     "zeb rtag: Tagging proj/sub\n"}));
  EXPECT_EQ(run("zeb -q rtag -f two proj"), Outcome{});
}

TEST_F(GlobalOptions, FilesPutInPlaceInOneStepAreTraced) {
  ok("zeb -Q checkout ZEBROOT && echo '#' >>ZEBROOT/loginfo");
  // -Q does not silence the trace. The temporary name holds a number that can vary between runs,
  // hence the pattern.
  EXPECT_THAT(run("cd ZEBROOT && zeb -tQ commit -m m").err,
              ContainsRegex("-> rename\\(\\.#[0-9]+,loginfo\\)\n"));
  EXPECT_THAT(run("zeb -t watch add -a edit b").err, HasSubstr("/ZEB/fileattr)\n"));
}

}  // namespace
}  // namespace zeb
