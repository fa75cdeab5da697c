/*
 * Runs `zeb annotate` on a sample history and checks which revision, author and date it prints
 * before each line. The report goes to standard output and the heading to standard error.
 */
#include "support/sample_history.h"

namespace zeb {
namespace {

using Annotate = SampleHistoryTest;

// Keywords are shown unexpanded, as the last line's `$Revision$` tells.
TEST_F(Annotate, NamesTheRevisionThatIntroducedEachLine) {
  EXPECT_EQ(run("zeb annotate"), (Outcome{0,
                                          "1.1          (ann      01-Jan-99): one\n"
                                          "1.3          (ann      03-Mar-01): 2\n"
                                          "1.2          (bob      02-Feb-00): three\n"
                                          "1.4          (bob      04-Apr-02): four $Revision$\n",
                                          "Annotations for f\n***************\n"}));
}

TEST_F(Annotate, ChoosesTheRevisionByTagAndDate) {
  const std::string fix = "1.2.2.1      (cat      06-Jun-00): fix\n";
  EXPECT_THAT(ok("zeb annotate -r FIX f"), EndsWith(fix));
  EXPECT_THAT(ok("zeb annotate -r FIX -D 2000-07-01 f"),
              EndsWith(fix + "1.2.2.1      (cat      06-Jun-00): fox\n"));
  EXPECT_THAT(ok("zeb annotate -D 2000-01-01 f"), EndsWith("01-Jan-99): two\n"));
  // A file without the tag is passed over with status 0; `-f` falls back on the newest revision.
  EXPECT_EQ(run("zeb annotate -r ABSENT f"), Outcome{});
  EXPECT_EQ(ok("zeb annotate -f -r ABSENT f"), ok("zeb annotate f"));
}

TEST_F(Annotate, AFileWithoutAHistoryIsASilentError) {
  EXPECT_EQ(run("zeb annotate unknown"), Outcome{1});
}

}  // namespace
}  // namespace zeb
