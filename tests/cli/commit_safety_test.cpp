#include "base/strings.h"
#include "support/peer.h"

namespace zeb {
namespace {

using CommitSafety = CliTest;

TEST_F(CommitSafety, EditsAndCommitsWithoutAPauseLoseNothing) {
  start_project({{"a", "0\n"}});
  ok("for n in 1 2 3; do echo $n >a && zeb commit -m m || exit; done");
  EXPECT_EQ(ok("for n in 2 3 4; do zeb -Q update -p -r 1.$n a; done"), "1\n2\n3\n");
  EXPECT_EQ(ok("zeb log a | grep ^date: | cut -d';' -f1 | uniq | wc -l"), "4\n");
}

TEST_F(CommitSafety, AnEditWhileTheEditorIsOpenIsCommittedOrStillShows) {
  start_project({{"a", "0\n"}, {"b", "0\n"}, {"c", "0\n"}});
  write_script(home("editor"), "echo m >$1; for f in a b c; do echo late >$f; done");
  ok("echo early >a && zeb -Q remove -f c && zeb -e ~/editor commit");
  EXPECT_EQ(ok("zeb -Q update -p a && cat b c"), "late\nlate\nlate\n");
  EXPECT_EQ(run("zeb -q update").out, "M b\n? c\n");
}

TEST_F(CommitSafety, AnEditWithinTheSecondOfTheRecordedStampStillShows) {
  start_project({{"plain", "0\n"}, {"keywords", "0\n"}});
  write_script(home("meddle"),
               "for f in plain keywords; do\n"
               "  stamp=$(stat -c %y $f); echo late >$f; touch -d \"$stamp\" $f\n"
               "done");
  write(repo("ZEBROOT/commitinfo"), "DEFAULT touch\n");
  write(repo("ZEBROOT/loginfo"), "DEFAULT ~/meddle\n");
  ok("echo '$Id$' >keywords && echo soon >plain && zeb commit -m m");
  EXPECT_EQ(ok("zeb -q update"), "M keywords\nM plain\n");
}

TEST_F(CommitSafety, ADirectoryThatVanishesMeanwhileIsAnError) {
  start_project({{"a", "0\n"}, {"sub/b", "0\n"}});
  write_script(home("editor"), "echo m >$1; mv sub moved");
  EXPECT_EQ(fails("echo 1 >a && echo 1 >sub/b && zeb -q -e ~/editor commit"),
            "zeb commit: could not check in sub/b\n");
}

using RemoteCommitSafety = RemoteTest;

TEST_F(RemoteCommitSafety, AnEditAfterTheFileWasSentIsKeptAndStillShows) {
  make_working_copy(remote_root(), {{"a", "old\n"}, {"late", "late\n"}});
  // The peer plays the user too, by having another file copied over the one being committed.
  const std::string edit = "Copy-file ./\n/repo/proj/late\na\n";
  for (const std::string& answer : {std::string("Checked-in ./\n/repo/proj/a\n/a/1.2///\n"),
                                    file_response("Updated", "./a", "1.2", "expanded\n")}) {
    write("a", "sent\n");
    EXPECT_EQ(talk("zeb commit -m m a", {.answers = {edit + answer + "ok\n"}}), Outcome{});
    EXPECT_EQ(read("a"), "late\n");
    EXPECT_THAT(read("ZEB/Entries"), HasSubstr("/a/1.2/dummy timestamp//\n"));
  }
}

/// Commits a change, a new file, a removal and a return from the Attic, again and
/// again, each time with one more system call allowed to succeed.
class InterruptedCommit : public CliTest {
 protected:
  void SetUp() override {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the faults would strike the sanitizers' own system calls";
#endif
    if (run("strace -o /dev/null true").status != 0) GTEST_SKIP() << "strace cannot trace here";
    start_project({{"back", "old\n"}, {"changed", "old\n"}, {"gone", "old\n"}});
    ok("zeb -Q remove -f back && zeb commit -m m");
    ok("sed -i 's/^date\t2[0-9]*/date\t2002/' $ZEBROOT/proj/Attic/back,v");
    for (const std::string name : {"back", "changed", "fresh"}) write(name, name + " new\n");
    ok("touch -d @1100000000 back changed fresh && zeb -Q add back fresh && zeb -Q remove -f gone");
    cd(scratch());
    ok("mkdir saved && cp -pR repo work saved");
  }

  /// Starts afresh and commits with a `fault` in call number `n` of a kind.
  /// Nothing if there are not so many.
  std::optional<int> commit_with(const std::string& call, const char* fault, int n) const {
    const Outcome outcome =
        run(format("rm -rf repo work tmp/* && cp -pR saved/* . && cd work/proj && "
                   "strace -o ../trace -e trace=%s -e inject=%s:%s:when=%d "
                   "zeb -q commit -m m",
                   call.c_str(), call.c_str(), fault, n));
    const std::string trace = read("work/trace");
    const bool struck = trace.find("INJECTED") != std::string::npos ||
                        trace.find("--- SIG") != std::string::npos ||
                        trace.find("+++ killed") != std::string::npos;
    return struck ? std::optional(outcome.status) : std::nullopt;
  }

  /// Returns whether all four files have been committed.
  bool expect_each_file_whole() const {
    const auto line_if_outside_attic = [&](const std::string& name, const char* text) {
      return exists(repo("proj/" + name + ",v")) ? text : "";
    };
    const std::string back = line_if_outside_attic("back", "back new\n");
    const std::string rest = concat(line_if_outside_attic("fresh", "fresh new\n"),
                                    line_if_outside_attic("gone", "old\n"));
    const std::string trunk = ok("zeb -nQ checkout -p proj");
    EXPECT_THAT(trunk, ::testing::AnyOf(back + "old\n" + rest, back + "changed new\n" + rest));
    EXPECT_EQ(
        ok("zeb -nQ checkout -p -r start proj && sed '/^locks *;/d; /^locks/!d' repo/proj/*,v"),
        "old\nold\nold\n");
    const std::string wanted = "back new\nchanged new\nfresh new\n";
    EXPECT_EQ(read("work/proj/back") + read("work/proj/changed") + read("work/proj/fresh"), wanted);
    return trunk == wanted;
  }

  void expect_clean_ends(const std::string& call, const char* fault) {
    int n = 1;
    for (; const auto status = commit_with(call, fault, n); ++n) {
      SCOPED_TRACE(format("%s number %d", call.c_str(), n));
      EXPECT_TRUE(expect_each_file_whole() || status == 1);
      TearDown();
    }
    EXPECT_GT(n, 4);
  }
};

TEST_F(InterruptedCommit, AKillLeavesEachFileOldOrNew) {
  for (const char* call : {"write", "/^rename", "/^unlink"}) {
    for (int n = 1; commit_with(call, "signal=KILL", n); ++n) {
      SCOPED_TRACE(format("%s number %d", call, n));
      expect_each_file_whole();
    }
  }
  EXPECT_TRUE(expect_each_file_whole());
}

TEST_F(InterruptedCommit, AFullDiskLeavesNoLitter) {
  expect_clean_ends("write", "error=ENOSPC");
  expect_clean_ends("fsync", "error=ENOSPC");
}

TEST_F(InterruptedCommit, ACaughtSignalLeavesNoLitter) {
  expect_clean_ends("write", "signal=TERM");
}

}  // namespace
}  // namespace zeb
