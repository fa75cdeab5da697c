/*
 * Checks that commits and updates lose no edit and leave no broken RCS file when late edits,
 * damaged files, full disks, signals or kills get in the way. The simpler tests build a project,
 * run shell lines on it and compare the output or the stored bytes. The two Interrupted fixtures
 * save a prepared repository and working copy. They restore both before each run and let strace
 * strike call number 1, 2, 3 and so on, until a run ends with nothing struck.
 */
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

TEST_F(CommitSafety, ADamagedRcsFileIsReportedByEveryCommandAndRewrittenByNone) {
  start_project({{"a", "one\n"}});
  ok("echo two >>a && zeb -Q commit -m two && chmod u+w $ZEBROOT/proj/a,v");
  const std::string sound = read(repo("proj/a,v"));
  const std::size_t newest_at = sound.find("\n1.2\n");
  // The block of revision 1.2 with its leading line break but not the one after it, so that it can
  // be cut out or inserted without joining two lines.
  const std::string newest = sound.substr(newest_at, sound.find("\n1.1\n") - newest_at);
  const std::string head_written_first =
      replace_all(replace_all(sound, newest, ""), "\n\n\ndesc", newest + "\n\n\ndesc");
  const struct {
    std::string bytes;
    const char* damage;
  } cases[] = {
      {replace_all(head_written_first, "head\t1.2;", "head\t1.1;"),
       "some revisions cannot be reached from the head"},
      {replace_all(sound, "\n\n\ndesc", newest + "\n\n\ndesc"), "revision 1.2 is given twice"},
      {replace_all(sound, "start:1.1.1.1", "start"), "the entry `start' of its symbols lacks"},
      {replace_all(sound, "1.1.1.1", "1.1.1"), "1.1.1 cannot start a branch of revision 1.1"},
  };
  for (const auto& [bytes, damage] : cases) {
    write(repo("proj/a,v"), bytes);
    for (const char* command :
         {"zeb status a", "zeb tag T a", "zeb admin -l a", "zeb rtag T proj",
          "echo three >>a && zeb commit -m three a", "cd .. && zeb checkout -p -r start proj/a"}) {
      const Outcome outcome = run(command);
      EXPECT_EQ(outcome.status, 1) << command;
      EXPECT_THAT(outcome.err,
                  HasSubstr("invalid rcs file $ZEBROOT/proj/a,v: " + std::string(damage)))
          << command;
      EXPECT_EQ(read(repo("proj/a,v")), bytes) << command;
    }
  }
}

TEST_F(CommitSafety, EachCommandWritesAnRcsFileOnce) {
  if (const auto reason = why_untraceable()) GTEST_SKIP() << *reason;
  start_project({{"a", "0\n"}, {"b", "0\n"}, {"c", "0\n"}});
  // The RCS files that a command puts in place, once for each time it does.
  const auto written = [&](const std::string& command) {
    ok("strace -f -o ~/trace -e trace=rename,renameat,renameat2 sh -c '" + command + "'");
    // Takes the last path component of names that end in ,v. There is no uniq, so a file put in
    // place twice is listed twice and fails the comparison.
    return ok("grep -o '[^/\"]*,v\"' ~/trace | tr -d '\"' | sort | xargs");
  };
  ok("zeb -Q tag -b br && zeb -Q update -r br && echo 1 >a && echo 1 >new && zeb -Q add new");
  ok("zeb -Q remove -f b");
  EXPECT_EQ(written("zeb -Q commit -m branch"), "a,v b,v new,v\n");
  ok("zeb -Q update -A && echo 2 >c && zeb -Q remove -f b");
  EXPECT_EQ(written("zeb -Q commit -m trunk"), "b,v c,v\n");
  ok("mkdir ~/next && echo 3 >~/next/a && echo 0 >~/next/c");
  EXPECT_EQ(written("cd ~/next && zeb -Q import -m next proj vendor two three"), "a,v c,v\n");
  EXPECT_EQ(written("zeb -Q tag -F -r three br"), "a,v c,v\n");
}

TEST_F(CommitSafety, AnEditWhileTheEditorIsOpenIsCommittedOrStillShows) {
  start_project({{"a", "0\n"}, {"b", "0\n"}, {"c", "0\n"}});
  write_script(home("editor"), "echo m >$1; for f in a b c; do echo late >$f; done");
  ok("echo early >a && zeb -Q remove -f c && zeb -e ~/editor commit");
  // The change to a was already part of the commit, so its late text goes in. b was not part of it
  // and shows as modified; c is removed from the repository, so the file that came back is
  // unknown.
  EXPECT_EQ(ok("zeb -Q update -p a && cat b c"), "late\nlate\nlate\n");
  EXPECT_EQ(run("zeb -q update").out, "M b\n? c\n");
}

TEST_F(CommitSafety, AnEditWithinTheSecondOfTheRecordedStampStillShows) {
  start_project({{"plain", "0\n"}, {"keywords", "0\n"}});
  // Changes the text and puts back the full time stamp, fractions included. In plain even the size
  // agrees, as `soon' and `late' both have four letters, so neither time nor size gives the edit
  // away.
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
    // This stamp can equal no file time, so a counts as changed at the next look.
    EXPECT_THAT(read("ZEB/Entries"), HasSubstr("/a/1.2/dummy timestamp//\n"));
  }
}

/// Commits a change, a new file, a removal, a return from the Attic and a file with keywords,
/// again and again, each time with one more system call allowed to succeed.
class InterruptedCommit : public CliTest {
 protected:
  void SetUp() override {
    if (const auto reason = why_untraceable("-e inject=sync:error=EIO")) GTEST_SKIP() << *reason;
    start_project({{"back", "old\n"}, {"changed", "old\n"}, {"gone", "old\n"}, {"words", "old\n"}});
    ok("zeb -Q remove -f back && zeb commit -m m");
    ok("sed -i 's/^date\t2[0-9]*/date\t2002/' $ZEBROOT/proj/Attic/back,v");
    for (const std::string name : {"back", "changed", "fresh"}) write(name, name + " new\n");
    write("words", "$Revision$\n");
    ok("touch -d @1100000000 back changed fresh words");
    ok("zeb -Q add back fresh && zeb -Q remove -f gone");
    cd(scratch());
    ok("mkdir saved && cp -pR repo work saved");
  }

  /// Starts afresh and commits with a `fault` in call number `n` of a kind.
  /// Nothing if there are not so many.
  std::optional<int> commit_with(const char* call, const char* fault, int n) const {
    // The trace lies in work, which rm clears first, so a mark from the run before is not taken
    // for a new one. Without -f, strace follows zeb alone and not the programs it starts.
    const Outcome outcome =
        run(format("rm -rf repo work tmp/* && cp -pR saved/* . && cd work/proj && "
                   "strace -o ../trace -e trace=%s -e inject=%s:%s:when=%d "
                   "zeb -q commit -m m",
                   call, call, fault, n));
    const std::string trace = read("work/trace");
    const bool struck = trace.find("INJECTED") != std::string::npos ||
                        trace.find("--- SIGTERM") != std::string::npos ||
                        trace.find("+++ killed") != std::string::npos;
    return struck ? std::optional(outcome.status) : std::nullopt;
  }

  /// Returns whether all the files have been committed.
  bool expect_each_file_whole() const {
    // An empty sign is found in any text, so for back, fresh and gone it only matters whether the
    // RCS file exists outside the Attic.
    const auto line_if = [&](const std::string& name, const char* sign, const char* line) {
      const std::string path = repo("proj/" + name + ",v");
      return exists(path) && read(path).find(sign) != std::string::npos ? line : "";
    };
    // The import writes the head line with spaces, a commit with a tab. A file with neither form
    // adds nothing to the expected text, so the comparison with the checkout fails.
    const auto old_or = [&](const std::string& name, const char* line) {
      return concat(line_if(name, "head     1.1;", "old\n"), line_if(name, "head\t1.2;", line));
    };
    const std::string trunk = ok("zeb -nQ checkout -p -ko proj");
    EXPECT_EQ(trunk, concat(line_if("back", "", "back new\n"), old_or("changed", "changed new\n"),
                            line_if("fresh", "", "fresh new\n"), line_if("gone", "", "old\n"),
                            old_or("words", "$Revision$\n")));
    // The tag start covers the four imported files, including back, which may be in the Attic. The
    // sed prints only `locks' lines that name a holder, so a lock left behind spoils the expected
    // text.
    EXPECT_EQ(
        ok("zeb -nQ checkout -p -r start proj && sed '/^locks *;/d; /^locks/!d' repo/proj/*,v"),
        "old\nold\nold\nold\n");
    // The new text must survive in the working files after any fault. The sed turns `$Revision:
    // 1.2 $' into `$Revision$', as words may or may not be expanded by then.
    const std::string wanted = "back new\nchanged new\nfresh new\n$Revision$\n";
    EXPECT_EQ(ok("cd work/proj && sed 's/: 1.2 //' back changed fresh words"), wanted);
    return trunk == wanted;
  }

  /// Strikes each call of these kinds in turn, and has `check` look at the exit status.
  void strike(std::initializer_list<const char*> calls, const char* fault,
              const std::function<void(int status)>& check) const {
    for (const char* call : calls) {
      int n = 1;
      for (; const auto status = commit_with(call, fault, n); ++n) {
        SCOPED_TRACE(format("%s number %d", call, n));
        check(*status);
      }
      EXPECT_GT(n, 1) << "no fault reached " << call;
      // The loop ended with a run that nothing struck, so the commit must be complete.
      EXPECT_TRUE(expect_each_file_whole());
    }
  }

  void expect_clean_ends(std::initializer_list<const char*> calls, const char* fault) {
    strike(calls, fault, [&](int status) {
      // The files are checked first, whatever the status. The other way round, a status of 1 would
      // skip the check.
      EXPECT_TRUE(expect_each_file_whole() || status == 1);
      TearDown();
    });
  }
};

// A kill at any other call leaves the files as one of these kills does.
TEST_F(InterruptedCommit, AKillLeavesEachFileOldOrNew) {
  // A killed process can neither clean up nor choose its status, so only the files are checked
  // after each strike, without TearDown.
  strike({"write", "/^rename", "/^unlink"}, "signal=KILL",
         [&](int /*status*/) { expect_each_file_whole(); });
}

TEST_F(InterruptedCommit, AFullDiskLeavesNoLitter) {
  expect_clean_ends({"write", "fsync", "/^rename", "/^mkdir"}, "error=ENOSPC");
}

TEST_F(InterruptedCommit, ACaughtSignalLeavesNoLitter) {
  expect_clean_ends({"write", "/^rename", "/^mkdir", "/^unlink"}, "signal=TERM");
}

/// Updates a working copy that has an edit to merge, a changed file and a new one to receive,
/// again and again, each time with one more system call of a kind struck.
class InterruptedUpdate : public CliTest {
 protected:
  void SetUp() override {
    if (const auto reason = why_untraceable("-e inject=sync:error=EIO")) GTEST_SKIP() << *reason;
    start_project({{"mine", "1\n2\n3\n"}, {"theirs", "old\n"}});
    ok("cd .. && zeb -Q checkout -d other proj && cd other && sed -i s/1/one/ mine &&"
       "echo new >theirs && echo born >born && zeb -Q add born && zeb -Q commit -m m");
    ok("sed -i s/3/three/ mine");
    cd(scratch());
    ok("mkdir saved && cp -pR repo work saved");
  }

  /// Each file as it may be after any fault, then as the next update must leave it.
  void expect_whole(int status) const {
    const std::string mine = read("work/proj/mine");
    EXPECT_TRUE(mine == "1\n2\nthree\n" || mine == "one\n2\nthree\n") << mine;
    const std::string files = ok("cd work/proj && cat born theirs 2>/dev/null; true");
    // born is received before theirs, so the new text of theirs without born is not among the
    // allowed states.
    EXPECT_TRUE(files == "old\n" || files == "born\nold\n" || files == "born\nnew\n") << files;
    const std::string backup = "work/proj/.#mine.1.1.1.1";
    if (exists(backup)) {
      EXPECT_EQ(read(backup), "1\n2\nthree\n");
    }
    if (status == 0) {
      EXPECT_EQ(files + mine, "born\nnew\none\n2\nthree\n");
    }
    ok("cd work/proj && zeb -Q update");
    EXPECT_EQ(ok("cd work/proj && cat born theirs mine"), "born\nnew\none\n2\nthree\n");
  }

  /// Strikes each call of this kind in turn.
  void strike(const char* call, const char* fault) {
    int n = 1;
    for (;; ++n) {
      SCOPED_TRACE(format("%s number %d", call, n));
      const Outcome outcome =
          run(format("rm -rf repo work tmp/* && cp -pR saved/* . && cd work/proj && "
                     "strace -o ../trace -e trace=%s -e inject=%s:%s:when=%d zeb -q update",
                     call, call, fault, n));
      const std::string trace = read("work/trace");
      if (trace.find("INJECTED") == std::string::npos &&
          trace.find("--- SIGTERM") == std::string::npos) {
        break;
      }
      // Comes before expect_whole, whose own update could change what the struck one left behind.
      TearDown();
      expect_whole(outcome.status);
    }
    EXPECT_GT(n, 1) << "no fault reached " << call;
  }
};

TEST_F(InterruptedUpdate, AFullDiskLosesNoLocalEditAndLeavesNoLitter) {
  strike("write", "error=ENOSPC");
  strike("fsync", "error=EIO");
}

TEST_F(InterruptedUpdate, ACaughtSignalLosesNoLocalEditAndLeavesNoLitter) {
  strike("write", "signal=TERM");
  strike("/^rename", "signal=TERM");
}

}  // namespace
}  // namespace zeb
