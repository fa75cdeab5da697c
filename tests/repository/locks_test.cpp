/*
 * Takes read and write locks on two scratch directories and looks at the files that stand for
 * them, at the messages of a waiting writer and at the fatal cases. Other processes are played by
 * files named after the host `elsewhere`, which a shell script in the background removes after a
 * while. The waiting tests therefore depend on the order of the script's steps, and the messages
 * reveal which directory the writer was stuck on.
 */
#include "repository/locks.h"

#include <unistd.h>

#include "base/settings.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "platform/users.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using ::testing::MatchesRegex;
using ::testing::UnorderedElementsAre;

class Locks : public ScratchTest {
 protected:
  Locks() {
    for (const char* name : {"a", "b"}) make_directory(name);
  }

  static std::vector<std::string> names_in(const char* directory) {
    std::vector<std::string> names;
    for (const auto& entry : list_directory(directory).entries) names.push_back(entry.name);
    return names;
  }

  // The ending of this process's own lock files: host name, then process number.
  const std::string owner_ = format(".%s.%d", hostname().c_str(), ::getpid());
};

TEST_F(Locks, AreFilesNamedAfterTheProcess) {
  const DirectoryLock reader = Reader_Lock("a");
  // Both names mean one directory, so it must be locked once; a second attempt would run into the
  // first.
  const DirectoryLocks writer = Writer_Lock({"b", "./b"});
  EXPECT_THAT(names_in("a"), ElementsAre("#zeb.rfl" + owner_));
  EXPECT_THAT(names_in("b"), UnorderedElementsAre("#zeb.lock", "#zeb.wfl" + owner_));

  // The files go although the lock objects are still alive.
  Lock_Cleanup(0);
  EXPECT_THAT(names_in("b"), IsEmpty());
}

TEST_F(Locks, AreNotTakenInADryRun) {
  settings().noexec = true;
  const DirectoryLock reader = Reader_Lock("a");
  const DirectoryLocks writer = lock_dir_for_write("a");
  EXPECT_THAT(names_in("a"), IsEmpty());
}

TEST_F(Locks, AWriterWaitsForAReaderWithoutHoldingOtherDirectories) {
  // The capitals check that a reader's file is recognised whatever its case.
  write("b/#ZEB.RFL.elsewhere.1", "");
  // The reader leaves only once it has got at `a` too, after the writer's first attempts.
  const auto reader = run_popen(
      "sleep 1; until mkdir 'a/#zeb.lock' 2>/dev/null; do :; done; rmdir 'a/#zeb.lock'; rm "
      "b/*EB.RFL*",
      PipeDirection::from_child);
  EXPECT_THAT(capture([] {
                const DirectoryLocks locks = Writer_Lock({"a", "b"});
              }).err,
              MatchesRegex("zeb: \\[..:..:..\\] waiting for [^ ]+'s lock in b\n"
                           "(zeb: \\[..:..:..\\] waiting for [^ ]+'s lock in a\n)?"
                           "zeb: \\[..:..:..\\] obtained lock in [ab]\n"));
}

TEST_F(Locks, AWriterSaysSoWhenAnotherDirectoryKeepsItWaiting) {
  write("a/#zeb.rfl.elsewhere.1", "");
  write("b/#zeb.rfl.elsewhere.1", "");
  // `a` is freed first, so the writer gets past it and then meets the reader in `b`. The new
  // directory gets a message of its own, but only the last one waited for is reported as obtained.
  const auto readers = run_popen("sleep 0.3; rm a/#zeb.rfl.*; sleep 0.7; rm b/#zeb.rfl.*",
                                 PipeDirection::from_child);
  EXPECT_THAT(capture([] {
                const DirectoryLocks locks = Writer_Lock({"a", "b"});
              }).err,
              MatchesRegex("zeb: \\[..:..:..\\] waiting for [^ ]+'s lock in a\n"
                           "zeb: \\[..:..:..\\] waiting for [^ ]+'s lock in b\n"
                           "zeb: \\[..:..:..\\] obtained lock in b\n"));
}

TEST_F(Locks, AWriterNamesWhoeverLeftAReadersLinkAsTheHolder) {
  // The link points nowhere, so its owner can be learnt only from the link itself.
  ASSERT_EQ(::symlink("nowhere", "a/#zeb.rfl.elsewhere.1"), 0);
  const auto reader = run_popen("sleep 0.3; rm a/#zeb.rfl.*", PipeDirection::from_child);
  EXPECT_THAT(capture([] { const DirectoryLocks locks = Writer_Lock({"a"}); }).err,
              HasSubstr(concat("] waiting for ", user_name(::getuid()), "'s lock in a\n")));
}

TEST_F(Locks, ThatCannotBeTakenAreFatalAndLeaveNoOthers) {
  EXPECT_THAT(capture([] {
                const DirectoryLocks locks = Writer_Lock({"a", "none"});
              }).err,
              StartsWith("zeb: failed to create lock directory in repository `none': No such"));
  EXPECT_THAT(capture([] { const DirectoryLock lock = Reader_Lock("none"); }).err,
              EndsWith("zeb: read lock failed - giving up\n"));
}

TEST_F(Locks, ThatAreAskedForTwiceAreFatalAndNotWaitedFor) {
  // The process would be waiting for itself, which could never end; the second request must fail
  // at once and leave the first lock's file in place.
  const DirectoryLock reader = Reader_Lock("a");
  const DirectoryLocks writer = lock_dir_for_write("b");
  EXPECT_EQ(capture([] { const DirectoryLock lock = Reader_Lock("a"); }).err,
            "zeb: Reader_Lock called while read locks set - Help!\n"
            "zeb: read lock failed - giving up\n");
  EXPECT_EQ(capture([] { const DirectoryLocks locks = lock_dir_for_write("b"); }).err,
            "zeb: Writer_Lock called while write locks set - Help!\n"
            "zeb: lock failed - giving up\n");
  EXPECT_THAT(names_in("a"), ElementsAre("#zeb.rfl" + owner_));
}

}  // namespace
}  // namespace zeb
