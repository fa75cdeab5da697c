#include "support/sample_history.h"

namespace zeb {
namespace {

using Rdiff = SampleHistoryTest;
using Releases = CliTest;

TEST_F(Rdiff, NamesTheFileAndBothRevisions) {
  EXPECT_EQ(run("zeb rdiff -u -r R1 -r R2 proj"),
            (Outcome{0,
                     "Index: proj/f\n"
                     "diff -u proj/f:1.2 proj/f:1.3\n"
                     "--- proj/f:1.2\tWed Feb  2 12:00:00 2000\n"
                     "+++ proj/f\tSat Mar  3 12:00:00 2001\n"
                     "@@ -1,3 +1,3 @@\n one\n-two\n+2\n three\n",
                     "zeb rdiff: Diffing proj\n"}));
  EXPECT_THAT(ok("zeb rdiff -D 1980-01-01 proj/f"),
              StartsWith("Index: proj/f\ndiff -c /dev/null proj/f:1.4\n*** /dev/null\t"));
  EXPECT_THAT(ok("zeb rdiff -t -kk proj"), EndsWith("  three\n+ four $Revision$\n"));
  EXPECT_EQ(ok("zeb rdiff -r 1.2 -r 1.2.4.1 proj"), "");
  EXPECT_EQ(ok("zeb rdiff -s -f -r 1.9 -r R1 proj"),
            "File proj/f changed from revision 1.4 to 1.2\n");
}

TEST_F(Rdiff, RefusesOptionsThatMakeNoComparison) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "must specify at least one revision/date!"},
      {"-t -s", "-t and -s options are mutually exclusive"},
      {"-t -r R1", "must not specify revisions/dates with -t option!"},
      {"-D 2001-01-01 -D 1999-01-01", "second date must come after first date!"},
      {"-V 5", "the -V option is obsolete and should not be used"},
      {"-q", "-q or -Q must be specified before \"rdiff\""},
      {"-r R1 -r ABSENT", "no such tag ABSENT"},
  };
  for (const auto& [options, message] : cases) {
    EXPECT_EQ(fails("zeb rdiff " + options + " proj"), "zeb [rdiff aborted]: " + message + "\n");
  }
  EXPECT_THAT(fails("zeb rdiff -t"),
              StartsWith("Usage: zeb rdiff [-flR] [-c|-u] [-s|-t] [-V %d]\n"));
}

TEST_F(Releases, ThePatchTurnsOneReleaseIntoTheNext) {
  start_project({{"a b", "one\ntwo"}, {"same", "$Id$\n"}, {"sub/old", "old\n"}, {"sub/z", "z\n"}});
  write("a b", "one\n2\nthree\n");
  ok("echo new >sub/new && zeb add sub/new && zeb remove -f sub/old && zeb commit -m next");
  cd("..");
  ok("zeb export -D now -d next proj");
  for (const std::string style : {"-c", "-u"}) {
    ok("zeb export -r start -d patched proj");
    ok("zeb rdiff " + style + " -r start proj | patch -d patched -p1");
    ok("git diff --no-index patched next && rm -r patched");
  }

  const std::string in_sub =
      "File proj/sub/new is new; current revision 1.1\n"
      "File proj/sub/old is removed; not included in ";
  EXPECT_EQ(ok("zeb rdiff -s -r start proj/sub"), in_sub + "current release\n");
  EXPECT_EQ(ok("zeb rdiff -s -r start -r HEAD proj/sub"), in_sub + "release tag HEAD\n");
  EXPECT_EQ(ok("zeb rdiff -s -l -r start proj"),
            "File proj/a b changed from revision 1.1.1.1 to 1.2\n");
  EXPECT_THAT(ok("zeb rdiff -r start proj/sub/old"), HasSubstr(" proj/sub/old:removed\n"));
  EXPECT_EQ(run("zeb rdiff -t proj/sub/new"), Outcome{1});
}

TEST_F(Releases, AChangeThatNoPatchCanHoldIsAnError) {
  start_project({{"image", std::string("a\0b", 3)}});
  append("image", "c");
  ok("zeb commit -m changed");
  EXPECT_THAT(fails("zeb rdiff -r start proj"), HasSubstr("failed to read diff file header"));
}

}  // namespace
}  // namespace zeb
