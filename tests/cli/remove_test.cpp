#include "support/peer.h"

namespace zeb {
namespace {

using RemoveTest = CliTest;

TEST_F(RemoveTest, SchedulesOnlyFilesThatAreGone) {
  start_project({{"a", "1\n"}, {"b", "1\n"}, {"sub/c", "1\n"}});
  EXPECT_EQ(run("rm sub/c; zeb remove"),
            (Outcome{0, "",
                     "zeb remove: Removing .\n"
                     "zeb remove: file `a' still in working directory\n"
                     "zeb remove: file `b' still in working directory\n"
                     "zeb remove: Removing sub\n"
                     "zeb remove: scheduling `sub/c' for removal\n"
                     "zeb remove: use 'zeb commit' to remove this file permanently\n"
                     "zeb remove: 2 files exist; remove them first\n"}));
  EXPECT_THAT(read("sub/ZEB/Entries"), StartsWith("/c/-1.1.1.1/Sun Sep  9 01:46:40 2001//\n"));
  EXPECT_EQ(run("zeb remove sub/c none").err,
            "zeb remove: file `sub/c' already scheduled for removal\n"
            "zeb remove: nothing known about `none'\n");
}

TEST_F(RemoveTest, DeletesFilesWhenForcedButNotUnderNoexec) {
  start_project({{"a", "1\n"}, {"b", "1\n"}, {"sub/c", "1\n"}});
  // Under -n the file has to stay, so the answer is the count of files in the way, just as without
  // -f.
  EXPECT_EQ(run("zeb -nq remove -f a").err, "zeb remove: 1 file exists; remove it first\n");
  EXPECT_EQ(run("zeb -q remove -fl").err,
            "zeb remove: use 'zeb commit' to remove these files permanently\n");
  // The -l kept the command out of sub, so c is still there.
  EXPECT_EQ(ok("ls . sub"), ".:\nZEB\nsub\n\nsub:\nZEB\nc\n");
}

TEST_F(RemoveTest, ForgetsAnAddedFileAndRefusesANumericTag) {
  start_project({{"a", "1\n"}});
  // new has no revision yet, so removing it drops its entry at once; update -r 1.1 gives a the
  // numeric sticky tag that blocks its removal.
  ok("touch new; zeb add new; zeb update -r 1.1 a");
  EXPECT_EQ(run("zeb remove -f new a").err,
            "zeb remove: removed `new'\n"
            "zeb remove: cannot remove file `a' which has a numeric sticky tag of `1.1'\n");
  EXPECT_FALSE(exists("ZEB/new,t"));
  EXPECT_THAT(read("ZEB/Entries"), Not(HasSubstr("/new/")));
}

TEST_F(RemoveTest, NeverDeletesAFileThatHasNoEntry) {
  start_project({{"a", "1\n"}});
  write("notes.txt", "precious\n");
  EXPECT_EQ(run("zeb remove -f notes.txt"),
            (Outcome{0, "", "zeb remove: nothing known about `notes.txt'\n"}));
  // The singular in the message shows that notes.txt was not counted.
  EXPECT_EQ(run("zeb -q remove -f notes.txt a"),
            (Outcome{0, "", "zeb remove: use 'zeb commit' to remove this file permanently\n"}));
  EXPECT_EQ(read("notes.txt"), "precious\n");
  EXPECT_FALSE(exists("a"));
  // Without -f, such a file is still one that is in the way.
  EXPECT_THAT(run("zeb remove notes.txt").err, HasSubstr("1 file exists; remove it first"));
}

using RemoteRemoveTest = RemoteTest;

TEST_F(RemoteRemoveTest, DeletesOnlyFilesThatHaveAnEntryBeforeItConnects) {
  make_working_copy(remote_root(), {{"a", "1\n"}});
  write("notes.txt", "precious\n");
  EXPECT_EQ(talk("zeb remove -f a notes.txt").status, 0);
  EXPECT_EQ(read("notes.txt"), "precious\n");
  EXPECT_FALSE(exists("a"));
}

}  // namespace
}  // namespace zeb
