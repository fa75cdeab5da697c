/*
 * Exercises the file functions on a POSIX system in a scratch directory. The tests cover names and
 * paths, copying and removal, and above all what remains after a failure: a replacement that is
 * never committed must leave the old file, and a record that does not fit must leave no trace.
 * Some tests change settings, limits or signal handling of the whole process.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/transient.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using Files = ScratchTest;

TEST_F(Files, PosixNamesAndTextAreExact) {
  EXPECT_NE(fncmp("Makefile", "makefile"), 0);
  EXPECT_EQ(last_component("a/b\\c"), "b\\c");
  EXPECT_EQ(last_component("/x"), "/x");
  EXPECT_FALSE(isabsolute("d:/repo"));
  // Patterns ignore case even here, where names do not.
  EXPECT_TRUE(matches_pattern("*.BAK", "a.bak"));
  write("dos", "a\r\n");
  EXPECT_EQ(get_file("dos", "dos", Mode::text), "a\r\n");
}

TEST_F(Files, PathsAreComparedByWholeComponents) {
  EXPECT_EQ(path_below("/repo/a/b", "/repo/"), "a/b");
  // A directory lies below itself with an empty rest, which is not the same as no result. In the
  // next line `/repo` is only a prefix of the name `repo2`, and does not count.
  EXPECT_EQ(path_below("/repo", "/repo"), "");
  EXPECT_EQ(path_below("/repo2/a", "/repo"), std::nullopt);
  EXPECT_EQ(strip_trailing_slashes("//"), "/");
  // Counts how far a path climbs above its start at its highest point: down one and up two gives
  // 1, while in `../../a` the final step down does not reduce the 2.
  EXPECT_EQ(pathname_levels("a/../.."), 1);
  EXPECT_EQ(pathname_levels("../../a"), 2);
}

TEST_F(Files, ACopyKeepsBytesPermissionsAndTime) {
  write("a", std::string(200'000, 'x'), 0555);
  set_file_time("a", 1000);
  copy_file("a", "b");
  EXPECT_FALSE(xcmp("a", "b"));
  EXPECT_EQ(file_status("b")->st_mtime, 1000);
  xchmod("b", Access::writable);
  EXPECT_EQ(permissions("b"), 0755U);
  // Same length and a difference in the last byte only, so neither the size nor the first blocks
  // can settle it.
  write("b", std::string(199'999, 'x') + "y");
  EXPECT_TRUE(xcmp("a", "b"));
}

TEST_F(Files, AFailedRenameLeavesTheTarget) {
  write("target", "precious");
  settings().trace = true;
  EXPECT_EQ(capture([] { rename_file("missing", "target"); }).err,
            "-> rename(missing,target)\n-> unlink(target)\n"
            "zeb: cannot rename file missing to target: No such file or directory\n");
  EXPECT_EQ(read("target"), "precious");
}

TEST_F(Files, ADryRunChangesNothing) {
  write("a", "");
  settings().noexec = true;
  copy_file("a", "b");
  rename_file("a", "c");
  // Suppressed removals report success, even for a name that does not exist, so that callers go on
  // as in a real run.
  EXPECT_TRUE(unlink_file("a") && unlink_file_dir("none"));
  make_directories("d/e");
  Replacement("f").commit();
  EXPECT_EQ(list_directory(".").entries.size(), 1U);
  EXPECT_TRUE(exists("a"));
}

TEST_F(Files, RemovingATreeNeverFollowsALink) {
  write("outside/precious", "");
  write("tree/sub/file", "", 0444);
  ASSERT_EQ(::symlink("../outside", "tree/link"), 0);
  ASSERT_EQ(::symlink("outside", "link"), 0);
  // With a slash at its end the name would normally lead to the directory behind the link. The
  // link itself must go instead.
  EXPECT_TRUE(unlink_file_dir("tree") && unlink_file_dir("link/"));
  EXPECT_FALSE(exists("tree") || exists("link"));
  EXPECT_TRUE(exists("outside/precious"));
}

TEST_F(Files, AFatalErrorUndoesEverythingUnfinished) {
  write("data", "old");
  make_directory("elsewhere");
  capture([] {
    Replacement out("data", ",data,");
    out.write("new");
    const TemporaryFile temporary = zeb_temp_name();
    EXPECT_EQ(permissions(temporary.path()), 0600U);
    // Both names of the replacement are relative, so the cleanup has to find its files although
    // the current directory has changed since.
    cd("elsewhere");
    fatal("stop");
  });
  // The change of directory outlasts `capture`, hence the `../`.
  EXPECT_EQ(read("../data"), "old");
}

TEST_F(Files, AnotherProcessKeepsItsLockFile) {
  write("data.lock", "theirs");
  EXPECT_FALSE(Replacement("data", "data.lock", {.exclusive = true}));
  EXPECT_EQ(read("data.lock"), "theirs");

  // Without `exclusive`, the same leftover file is no obstacle. The permissions must come out
  // exactly as given here, with nothing taken away by a umask.
  Replacement out("data", "data.lock", {.permissions = 0666, .durable = true});
  out.write("new");
  out.commit();
  EXPECT_EQ(read("data"), "new");
  EXPECT_EQ(permissions("data"), 0666U);
}

TEST_F(Files, ARecordIsAppendedWholeOrNotAtAllAndNeverThroughALink) {
  write("log", std::string(1000, 'x'));
  ASSERT_EQ(::symlink("log", "link"), 0);
  ASSERT_EQ(::symlink("missing", "dangling"), 0);
  for (const char* link : {"link", "dangling"}) {
    EXPECT_FALSE(File::append(link, Mode::binary));
    EXPECT_EQ(errno, ELOOP);
  }
  // Following the dangling link would have created this file.
  EXPECT_FALSE(exists("missing"));

  File log = File::append_existing("log", Mode::binary);
  rlimit unlimited{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  rlimit limited = unlimited;
  // The file has 1000 bytes, so 24 more fit. Of the 100 bytes a plain write could leave 24 behind,
  // which have to be taken back. The 5 bytes of the next record then fit.
  limited.rlim_cur = 1024;
  // By default this signal ends the process. Ignored, it lets the write fail with EFBIG.
  const auto on_exceeding = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  EXPECT_FALSE(log.append_whole(std::string(100, 'y')));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_TRUE(log.append_whole("fits\n"));
  ::setrlimit(RLIMIT_FSIZE, &unlimited);
  std::signal(SIGXFSZ, on_exceeding);
  EXPECT_EQ(read("log"), std::string(1000, 'x') + "fits\n");
}

TEST_F(Files, AnEditAfterTheWaitGetsAnotherStamp) {
  write("file", "before");
  const std::time_t stamp = file_status("file")->st_mtime;
  note_recorded_stamp(stamp + 3600);  // Neither waited for, nor in the way of the real one.
  note_recorded_stamp(stamp);
  // `st_mtime` counts whole seconds, so an edit within the same second would leave the stamp as it
  // was and go unnoticed.
  outwait_recorded_stamps();
  write("file", "after");
  EXPECT_GT(file_status("file")->st_mtime, stamp);
}

}  // namespace
}  // namespace zeb
