/*
 * Checks the order in which a walk over a working copy calls its callbacks, which names it takes
 * from entries and repository, and how it holds locks. The fixture builds a two-level working
 * copy, and walk turns the callbacks into a short trace that the tests compare as text. Tests
 * about error counts, attributes and locks pass their own callbacks to start_recursion or call
 * lock_tree_for_write. Several tests change directory, since a walk starts from the current one.
 */
#include "workdir/walker.h"

#include <thread>

#include "base/output.h"
#include "base/strings.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "repository/watches.h"
#include "support/scratch.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

using ::testing::UnorderedElementsAre;

/// A working copy with the files `b` and `a`, and the directory `sub` with the file `c`.
class WalkerTest : public ScratchTest {
 protected:
  WalkerTest() {
    // The `D/sub` line makes the subdirectory known, and the bare `D` says that `sub` has none, so
    // neither directory is searched. The entries are out of order on purpose: a sorted walk shows
    // `a` before `b`.
    make_working_directory(".", "/b/1.1/x//\n/a/1.1/x//\nD/sub////\n");
    make_working_directory("sub", "/c/1.1/x//\nD\n");
  }

  void make_working_directory(const std::string& name, std::string_view entries) const {
    make_directories(repo(name));
    write(name + "/ZEB/Repository", name + "\n");
    write(name + "/ZEB/Entries", entries);
  }

  /// Prints `<directory`, each file, `|` after the files and `>` on leaving. Enters what exists,
  /// unless `sub_action` decides for `sub`.
  Outcome walk(const WalkOptions& options,
               std::optional<DirectoryAction> sub_action = std::nullopt) const {
    const WalkCallbacks callbacks{
        .file_proc = [](file_context& file) { return print("%s ", file.fullname.c_str()), 0; },
        .files_done_proc = [](int, const FinishedDirectory&) { return print("| "), 0; },
        .dir_enter_proc =
            [&](const Subdirectory& directory) {
              print("<%s ", directory.update_dir.c_str());
              if (sub_action && directory.name == "sub") return *sub_action;
              // A directory that exists just in the repository is skipped here, since there is no
              // working directory to change into.
              return isdir(directory.name) ? DirectoryAction::process : DirectoryAction::skip_all;
            },
        .dir_leave_proc = [](int, const Subdirectory&) { return print("> "), 0; }};
    return capture([&] { start_recursion(callbacks, options); });
  }

  // A lock appears in the repository directory as an entry whose name starts with `#zeb.`, so a
  // listing is enough to see it.
  bool is_locked(const std::string& directory) const {
    return std::ranges::any_of(list_directory(repo(directory)).entries,
                               [](const auto& entry) { return entry.name.starts_with("#zeb."); });
  }
};

TEST_F(WalkerTest, VisitsWhatTheArgumentsName) {
  make_directories(repo("new"));
  // Named files are grouped by directory, in the order the directories are first named, without
  // duplicates and without enter or leave calls. A file without an entry, such as `sub/z`, is
  // still visited. Naming `sub` covers `sub/c`. For `new`, which has no working directory, no
  // leave call follows the enter call.
  const std::pair<WalkOptions, const char*> cases[] = {
      {{}, "<. a b | <sub sub/c | > > "},
      {{.local = true}, "<. a b | > "},
      {{.update_dir = "top"}, "<top top/a top/b | <top/sub top/sub/c | > > "},
      {{.names = {"sub/z", "b", "sub/c", "./b", "a"}}, "sub/z sub/c | b a | "},
      {{.names = {"sub", "sub/c", "sub"}}, "<sub sub/c | > "},
      {{.names = {"sub//", "sub//c"}}, "<sub sub/c | > "},
      {{.names = {"new"}}, "<new "},
  };
  for (const auto& [options, visits] : cases) EXPECT_EQ(walk(options), (Outcome{0, visits}));
  EXPECT_EQ(walk({.names = {"none/a"}}), (Outcome{1, "", "zeb: no such directory `none'\n"}));
}

TEST_F(WalkerTest, DoesWhatTheDirectoryProcedureAsks) {
  make_working_directory("sub", "/c/1.1/x//\nD/deep////\n");
  make_working_directory("sub/deep", "/d/1.1/x//\nD\n");
  // The files-done call still comes with skip_files, hence the `|` after `<sub`, but not with
  // skip_all. Each of these actions is followed by the leave call.
  const std::pair<DirectoryAction, const char*> cases[] = {
      {DirectoryAction::skip_files, "<. a b | <sub | <sub/deep sub/deep/d | > > > "},
      {DirectoryAction::skip_dirs, "<. a b | <sub sub/c | > > "},
      {DirectoryAction::skip_all, "<. a b | <sub > "},
  };
  for (const auto& [action, visits] : cases) EXPECT_EQ(walk({}, action).out, visits);
  // Below a directory that is walked without its subdirectories, none is searched for.
  EXPECT_EQ(walk({.names = {"sub"}, .local = true}, DirectoryAction::process).out,
            "<sub sub/c | > ");
}

TEST_F(WalkerTest, TakesNamesFromTheRepositoryAsAsked) {
  for (const char* file : {"c,v", "new,v", "Attic/dead,v", "ZEB/fileattr", "deep/d,v"}) {
    write(repo("sub/") + file, "");
  }
  cd("sub");
  const WalkOptions both{.which = {.repository = true}};
  // `dead` lies in the Attic and is left out until the tag file below exists.
  EXPECT_EQ(walk(both).out, "<. c new | <deep > ");
  write(tag_file, "Tbranch\n");
  EXPECT_EQ(walk(both).out, "<. c dead new | <deep > ");
  // A static directory takes no new files from the repository, but its subdirectories are still
  // offered.
  make_static();
  EXPECT_EQ(walk(both).out, "<. c | <deep > ");

  make_directories(repo("ZEBROOT/Emptydir"));
  cd(repo());
  // This walks the repository itself, so the directories exist and are entered. `attic` brings in
  // `dead` without any tag, while Emptydir and the `ZEB` directory in `sub` are passed by.
  EXPECT_EQ(walk({.which = {.local = false, .repository = true, .attic = true}}).out,
            "<. | <ZEBROOT | > <sub sub/c sub/dead sub/new | <sub/deep sub/deep/d | > > > ");
}

TEST_F(WalkerTest, PassesByNamesThatTheEntriesCouldNotHold) {
  // A file's name ends no line of the entries; a directory's ends the line of its repository.
  for (const char* file : {"c,v", "line\nfeed,v", ".,v", "in\ntwo/d,v", "c\r,v", "ends\r/e,v"}) {
    write(repo("sub/") + file, "");
  }
  // Nor is a file of the working copy named as its `ZEB` directory is.
  make_working_directory("sub", "/c/1.1/x//\n/zeb/1.1/x//\nD\n");
  cd("sub");
  EXPECT_EQ(walk({.which = {.repository = true}}),
            (Outcome{0, "<. c c\r | > ",
                     "zeb: skipping `.': the name is reserved\n"
                     "zeb: skipping `line\nfeed': the name holds a line feed\n"
                     "zeb: skipping `zeb': the name is reserved\n"
                     "zeb: skipping `ends\r': the name ends in a carriage return\n"
                     "zeb: skipping `in\ntwo': the name holds a line feed\n"}));
  capture([] {  // Each file counts as an error; a directory only when the working copy has it.
    // The three are `.`, `line\nfeed` and `zeb`; the directories `ends\r` and `in\ntwo` are not in
    // the working copy and add nothing.
    EXPECT_EQ(start_recursion({.file_proc = [](file_context&) { return 0; }},
                              {.which = {.repository = true}}),
              3);
  });
}

TEST_F(WalkerTest, PassesByADirectoryThatIsNamedLikeAnRcsFileAndTheRcsFileOfAZeb) {
  for (const char* file : {"c,v", "d,v/x,v", "Attic/e,V/y,v", "ZEB,v", "Attic/zeb,V"}) {
    write(repo("sub/") + file, "");
  }
  // The tag makes the walk read the Attic, without which the two names there would give no
  // warning.
  write("sub/" + std::string(tag_file), "Tbranch\n");
  cd("sub");
  const Outcome outcome = walk({.which = {.repository = true}});
  EXPECT_EQ(outcome.out, "<. c | > ");
  // In the order of the directory's listing.
  EXPECT_THAT(split_lines(outcome.err),
              UnorderedElementsAre(
                  "zeb: warning: skipping directory $ZEBROOT/sub/d,v: the name is reserved",
                  "zeb: warning: skipping directory $ZEBROOT/sub/Attic/e,V: the name is reserved",
                  "zeb: warning: skipping $ZEBROOT/sub/ZEB,v: the name is reserved",
                  "zeb: warning: skipping $ZEBROOT/sub/Attic/zeb,V: the name is reserved"));
  // Once is enough, though a command walks again.
  EXPECT_EQ(walk({.which = {.repository = true}}), (Outcome{0, "<. c | > "}));
}

TEST_F(WalkerTest, FindsAndRecordsSubdirectoriesThatAreNotYetKnown) {
  write(entries_file, "");
  write("sub/ZEB/Entries", "");
  make_directories("plain");
  // Empty entries do not say whether subdirectories exist, so the walk looks for them. `sub` has a
  // `ZEB` directory and is recorded; `plain` has none and is left out.
  EXPECT_EQ(walk({}).out, "<. | <sub | > > ");
  EXPECT_EQ(read(entries_file), "D/sub////\n");
  EXPECT_EQ(read("sub/ZEB/Entries"), "D\n");

  deep_remove_dir("ZEB");
  // Without its own `ZEB` the top directory gets no callbacks, but the working directories below
  // it are still found. `plain` has neither, which is the error checked next.
  EXPECT_EQ(walk({}).out, "<sub | > ");
  cd("plain");
  EXPECT_EQ(walk({}).err,
            "zeb: in directory .:\nzeb: there is no version here; run 'zeb checkout' first\n");
}

TEST_F(WalkerTest, SkipsDamagedDirectoriesAndItsOwn) {
  unlink_file("sub/ZEB/Entries");
  EXPECT_EQ(walk({.names = {"ZEB", "sub"}}),
            (Outcome{0, "",
                     "zeb: warning: directory ZEB specified in argument\n"
                     "zeb: but ZEB uses ZEB for its own purposes; skipping ZEB directory\n"
                     "zeb: ignoring sub (ZEB/Entries missing)\n"}));
  // The warning about `ZEB` was given by the walk above and is not repeated.
  EXPECT_EQ(walk({.names = {"ZEB"}}).err, "");
}

TEST_F(WalkerTest, PassesErrorCountsThroughTheCallbacks) {
  const WalkCallbacks callbacks{
      .file_proc = [](file_context&) { return 1; },
      .files_done_proc = [](int errors, const FinishedDirectory&) { return errors * 10; },
      .dir_leave_proc = [](int errors, const Subdirectory&) { return errors + 100; }};
  // The top directory's two files give 2 * 10 = 20. The one file in `sub` gives 10, and leaving it
  // adds 100; leaving the top adds the last 100, for 230 in all. Each files-done call thus gets
  // the count of its own directory alone.
  EXPECT_EQ(start_recursion(callbacks, {}), 20 + (10 + 100) + 100);
}

TEST_F(WalkerTest, HoldsTheLockForTheFilesAndTheirAttributes) {
  const WalkCallbacks callbacks{.file_proc =
                                    [&](file_context& file) {
                                      EXPECT_TRUE(is_locked("sub"));
                                      file.attributes->fileattr_set(file.file, "mark", "");
                                      return 0;
                                    },
                                .files_done_proc =
                                    [&](int errors, const FinishedDirectory&) {
                                      EXPECT_FALSE(is_locked("sub"));
                                      // Removing the file succeeds just when the attributes were
                                      // written before this call. The check after the walk then
                                      // shows that they are not written a second time.
                                      EXPECT_TRUE(unlink_file(repo("sub/ZEB/fileattr")));
                                      return errors;
                                    }};
  for (const WalkLock lock : {WalkLock::read, WalkLock::write}) {
    start_recursion(callbacks, {.names = {"sub"}, .lock = lock});
    EXPECT_FALSE(exists(repo("sub/ZEB/fileattr")));
  }
}

TEST_F(WalkerTest, KeepsWhatAnotherReaderChangedInTheAttributesMeanwhile) {
  const std::string path = repo("sub/ZEB/fileattr");
  write(path, "Fx\t_editors=ann>1,bob>2,eve>3\n");
  const auto stop_editing = [&](file_context& file) {
    // `ann` is removed from the attributes in memory, which still hold `bob`, and then the file
    // changes on disk as if another reader had removed him. Writing the memory copy back would
    // restore `bob`, so the walk must apply its own change to the file's current content.
    editor_set(*file.attributes, "x", "ann", std::nullopt);
    write(path, "Fx\t_editors=ann>1,eve>3\n");
    return 0;
  };
  start_recursion({.file_proc = stop_editing}, {.names = {"sub"}, .lock = WalkLock::read});
  EXPECT_EQ(read(path), "Fx\t_editors=eve>3\n");
}

TEST_F(WalkerTest, SeesWhatWasCommittedWhileItWaitedForTheLock) {
  // The lock directory must exist before the thread starts, or the walk could go ahead at once.
  // The thread adds the file before it removes the lock, so a walk that lists the directory after
  // getting the lock sees `late`.
  make_directories(repo("sub/#zeb.lock"));
  const std::jthread writer([&] {
    sleep_for(std::chrono::milliseconds(100));
    write(repo("sub/late,v"), "");
    deep_remove_dir(repo("sub/#zeb.lock"));
  });
  EXPECT_EQ(walk({.names = {"sub"}, .which = {.repository = true}, .lock = WalkLock::read}).out,
            "<sub sub/c sub/late | > ");
}

TEST_F(WalkerTest, LocksTheDirectoriesThatAWalkWouldVisit) {
  const auto locked = [&](const Arguments& names, bool local) {
    const DirectoryLocks locks = lock_tree_for_write(names, local);
    // The pair is computed while `locks` is alive; the locks go when the lambda returns, so the
    // next call starts without them.
    return std::pair(is_locked(""), is_locked("sub"));
  };
  EXPECT_EQ(locked({}, false), std::pair(true, true));
  EXPECT_EQ(locked({}, true), std::pair(true, false));
  // Both names lead to `sub`, which is locked though named twice, and the top directory stays
  // unlocked because no name asks for its files.
  EXPECT_EQ(locked({"sub/c", "./sub"}, false), std::pair(false, true));
}

}  // namespace
}  // namespace zeb
