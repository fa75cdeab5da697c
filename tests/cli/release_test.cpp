#include "base/strings.h"
#include "support/cli.h"

namespace zeb {
namespace {

class Release : public CliTest {
 protected:
  Release() {
    start_project({{"a", "one\n"}, {"50%d", "two\n"}, {"sub/c", "three\n"}});
    cd("..");
  }
};

TEST_F(Release, CountsAlteredFilesAndAsks) {
  ok("cd proj && echo x | tee a 50%d >unknown");
  EXPECT_EQ(run("zeb release -d proj", "n\n"),
            (Outcome{0,
                     "M 50%d\nM a\n? unknown\nYou have [2] altered files in this repository.\n"
                     "Are you sure you want to release (and delete) directory `proj': ",
                     "** `release' aborted by user choice.\n"}));
  EXPECT_TRUE(exists("proj/a"));
  EXPECT_THAT(read(repo("ZEBROOT/history")), Not(HasSubstr("\nF")));
}

TEST_F(Release, EndsEditsAndRecordsEachDirectoryThatItCanRelease) {
  ok("mkdir plain && zeb -Q checkout -d broken proj && rm broken/sub/ZEB/Root &&"
     "echo nowhere >broken/sub/ZEB/Repository && cd proj && zeb edit");
  const Outcome outcome = run("zeb release missing plain broken proj", "y\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_THAT(outcome.err, StartsWith("zeb release: no such directory: missing\n"
                                      "zeb release: no repository directory: plain\n"));
  EXPECT_THAT(outcome.err, EndsWith("zeb release: unable to release `broken'\n"));
  EXPECT_EQ(ok("cd proj && zeb editors"), "");
  EXPECT_THAT(split_lines(ok("zeb history -x F")), ElementsAre(HasSubstr("=proj=")));
  EXPECT_THAT(fails("zeb release -q proj"), HasSubstr("must be specified before \"release\""));
}

TEST_F(Release, DeletesExactlyTheDirectoryReleased) {
  ok("mkdir outside && touch outside/keep && ln -s ../outside proj/link && ln -s proj alias");
  for (const char* command : {"zeb -Q release -d alias/", "cd proj && zeb -Q release -d .",
                              "cd proj/sub && zeb -Q release -d .."}) {
    EXPECT_THAT(fails(command), HasSubstr("aborted")) << command;
  }
  EXPECT_EQ(run("zeb -Qn release -d proj && zeb -Q release -d proj/sub/"), Outcome{});
  EXPECT_FALSE(exists("proj/sub"));
  EXPECT_TRUE(exists("proj/a"));
  EXPECT_EQ(run("zeb -Q release -d proj"), Outcome{});
  EXPECT_FALSE(exists("proj"));
  EXPECT_TRUE(exists("outside/keep"));
}

TEST_F(Release, ProgramAndRootReachTheChildWhateverTheyHold) {
  ok("ln -s $ZEBROOT \"$SCRATCH/r o'ot;touch hacked\" && ln -s $(command -v zeb) 'my zeb'");
  EXPECT_THAT(ok("'./my zeb' -d \"$SCRATCH/r o'ot;touch hacked\" release proj", "y\n"),
              StartsWith("You have [0] altered files"));
  EXPECT_FALSE(exists("proj/hacked"));
}

}  // namespace
}  // namespace zeb
