/*
 * Compares the reports of the status command with the state of the files behind them. The tests
 * bring a working copy into a state by shell commands or by writing ZEB/Entries directly, then
 * match the whole report, its Status lines or its Sticky lines.
 */
#include "base/strings.h"
#include "support/cli.h"

namespace zeb {
namespace {

using StatusTest = CliTest;

const std::string rule = std::string(67, '=') + "\n";

TEST_F(StatusTest, ReportsOnEveryFileOfTheTree) {
  start_project({{"sub/a", "one\n"}});
  EXPECT_EQ(run("zeb status -v"),
            (Outcome{0,
                     rule + "File: a                \tStatus: Up-to-date\n\n"
                            "   Working revision:\t1.1.1.1\tSun Sep  9 01:46:40 2001\n"
                            "   Repository revision:\t1.1.1.1\t$ZEBROOT/proj/sub/a,v\n"
                            "   Sticky Tag:\t\t(none)\n"
                            "   Sticky Date:\t\t(none)\n"
                            "   Sticky Options:\t(none)\n\n"
                            "   Existing Tags:\n"
                            "\tstart                    \t(revision: 1.1.1.1)\n"
                            "\tvendor                   \t(branch: 1.1.1)\n\n",
                     "zeb status: Examining .\nzeb status: Examining sub\n"}));
  // The top directory holds no file of its own, so without recursion there is nothing to report.
  EXPECT_EQ(run("zeb -q status -l"), Outcome{});
}

TEST_F(StatusTest, NamesTheStates) {
  start_project({{"lost", "1\n"}, {"edited", "1\n"}, {"gone", "1\n"}, {"stale", "1\n"}});
  // stranger is touched but never added, so it has no entry, while new has an entry but no
  // revision.
  ok("rm lost; echo 2 >>edited; touch new stranger; zeb -Q add new; zeb -Q remove -f gone");
  // An entry whose RCS file has vanished is what makes stale invalid.
  ok("rm -f $ZEBROOT/proj/stale,v");
  EXPECT_EQ(ok("zeb status lost edited gone stale new stranger | grep Status:"),
            "File: no file lost\t\tStatus: Needs Checkout\n"
            "File: edited           \tStatus: Locally Modified\n"
            "File: no file gone\t\tStatus: Locally Removed\n"
            "File: stale            \tStatus: Entry Invalid\n"
            "File: new              \tStatus: Locally Added\n"
            "File: stranger         \tStatus: Unknown\n");
  EXPECT_THAT(ok("zeb -Q status new"),
              EndsWith("   Working revision:\tNew file!\n"
                       "   Repository revision:\tNo revision control file\n\n"));
  EXPECT_THAT(ok("zeb status stranger"), HasSubstr("Working revision:\tNo entry for stranger\n"));
  // The plus in the time field is the mark of a merge that ended in conflict.
  write("ZEB/Entries", "/edited/1.1.1.1/Result of merge+then//\n");
  EXPECT_THAT(ok("zeb status edited"), HasSubstr("Status: File had conflicts on merge\n"));
}

TEST_F(StatusTest, ExplainsStickySettings) {
  start_project({{"a", "one\n"}});
  const std::pair<const char*, const char*> cases[] = {
      {"/Tstart", "Tag:\t\tstart (revision: 1.1.1.1)"},
      {"/Tvendor", "Tag:\t\tvendor (branch: 1.1.1)"},
      {"/T1.1", "Tag:\t\t1.1"},
      {"/Tother", "Tag:\t\tother - MISSING from RCS file!"},
      {"/D2002.01.01.00.00.00", "Date:\t\t2002.01.01.00.00.00"},
      {"-ko/", "Options:\t-ko"},
  };
  for (const auto& [fields, line] : cases) {
    // The fields complete the line after the time: options, a slash, then the tag or date. So
    // /Tstart leaves the options empty and -ko/ leaves the tag empty.
    write("ZEB/Entries", concat("/a/1.1.1.1/Sun Sep  9 01:46:40 2001/", fields, "\n"));
    // -Q drops the settings that are (none), so a single Sticky line is left to compare.
    EXPECT_EQ(ok("zeb -Q status a | grep Sticky"), concat("   Sticky ", line, "\n"));
  }
}

TEST_F(StatusTest, DoesNotWaitForAPipeInPlaceOfAFile) {
  start_project({{"a", "one\n"}});
  // Opening a pipe without a writer blocks, and timeout turns such a hang into a failure. The old
  // time differs from the one in the entry, so the time alone cannot pass a as unchanged.
  EXPECT_THAT(ok("rm a; mkfifo -m 644 a; touch -t 200001010000 a; timeout 20 zeb status a"),
              HasSubstr("Status: Locally Modified"));
}

}  // namespace
}  // namespace zeb
