/*
 * Checks the name patterns that hide files from listings and those that choose a keyword mode or a
 * merge by copying. Both kinds are gathered from the repository, the home directory and the
 * environment by a setup call, so the tests write those sources first. Directory patterns join
 * when a directory is scanned or entered, and the tests change directory to show that they vanish
 * again.
 */
#include <cstdlib>

#include "support/scratch.h"
#include "workdir/ignore.h"
#include "workdir/wrappers.h"

namespace zeb {
namespace {

using IgnoreTest = ScratchTest;
using WrappersTest = ScratchTest;

TEST_F(IgnoreTest, GathersPatternsFromEverySource) {
  write(repo("ZEBROOT/zebignore"), "*.repo [x-z]\r\n");
  write(home(".zebignore"), "home?\n");
  ::setenv("ZEBIGNORE", "!env\t\\*star", 1);
  IgnoreList list = IgnoreList::ign_setup();
  // Case does not matter, so `Y` matches `[x-z]`. An exclamation mark that begins a longer word is
  // ordinary, and the escaped star matches just a star, which is why `star` is not ignored below.
  for (const char* name : {"CORE", "a.Exe", ".#a.1.1", "a~", "a$", "zeblog.1", "a.repo", "Y",
                           "home1", "!env", "*star"}) {
    EXPECT_TRUE(list.ign_name(name)) << name;
  }
  for (const char* name : {"core.c", "a.oo", "home", "star"}) {
    EXPECT_FALSE(list.ign_name(name)) << name;
  }
  EXPECT_FALSE(list.ign_inhibit_server());

  // A lone `!` drops all that came before it, the built-in patterns and `before` included, and
  // also sets the flag for the server.
  list.ign_add("before ! after");
  EXPECT_FALSE(list.ign_name("core") || list.ign_name("before"));
  EXPECT_TRUE(list.ign_name("after") && list.ign_inhibit_server());
}

TEST_F(IgnoreTest, ADirectorysPatternsApplyThereAlone) {
  IgnoreList list = IgnoreList::ign_setup();
  for (const char* file : {"a/core", "a/x", "a/y", "b/core", "b/x", "b/known"}) write(file, "");
  write("a/.zebignore", "y ! x\n.zebignore\n");
  NameList known;
  known.addnode("known");
  cd("a");
  // The `!` in this directory's file clears `y` and the inherited patterns, so `core` and `y` are
  // reported. In `b` the inherited list is back, without `x`.
  EXPECT_THAT(list.ignore_files(known, nullptr), ElementsAre("core", "y"));
  cd("../b");
  EXPECT_THAT(list.ignore_files(known, nullptr), ElementsAre("x"));
  EXPECT_FALSE(list.ign_inhibit_server());
}

TEST_F(IgnoreTest, AWorkingSubdirectoryNeedsAnEntryOnceThoseAreKnown) {
  for (const char* file : {"ours/ZEB/Root", "stranger/ZEB/Root", "plain/x"}) write(file, "");
  const auto unknown_with = [](std::string_view text) {
    write("ZEB/Entries", text);
    const Entries entries = Entries::Entries_Open();
    return IgnoreList::ign_setup().ignore_files({}, &entries);
  };
  // With no directory lines the subdirectories count as not yet known, so `stranger` is not
  // reported. `plain` has no `ZEB` directory and is reported both times, even with an entry.
  EXPECT_THAT(unknown_with(""), ElementsAre("plain"));
  EXPECT_THAT(unknown_with("D/ours////\nD/plain////\n"), ElementsAre("plain", "stranger"));
}

TEST_F(IgnoreTest, ExcludesWholeComponents) {
  ExcludedDirectories excluded;
  excluded.ign_dir_add("proj/dir");
  EXPECT_TRUE(excluded.ignore_directory("proj/dir") && excluded.ignore_directory("proj/dir/sub"));
  EXPECT_FALSE(excluded.ignore_directory("proj/dir2") || excluded.ignore_directory("proj"));
}

TEST_F(WrappersTest, ParsesLines) {
  // A value is the next quoted text, so in `-k b -m 'o'` the mode becomes `o` and `-m` is
  // swallowed. The last `-k` wins, but an empty or unclosed value ends the line and keeps what was
  // read before it. A `#` starts a comment just in the first column; after a blank it belongs to
  // the pattern, hence the name `#a.png`.
  const struct {
    const char* line;
    MaybeString mode;
    bool copy;
  } cases[] = {
      {"*.PNG -k 'b' -m 'copy'", "b", true},
      {"  *.png -k 'o' -x 'y' -k'b' -m 'MERGE'", "b", false},
      {"*.png -k b -m 'o'", "o", false},
      {R"(*.png -m 'a\'c' -k 'k')", "k", false},
      {"*.png -m 'C' -k '' -k 'b'", {}, true},
      {"*.png -m 'C' -k 'b", {}, true},
      {"*.png -", {}, false},
      {"#*.png -k 'b'", {}, false},
      {" #*.png -k 'b'", "b", false},
  };
  for (const auto& [line, mode, copy] : cases) {
    Wrappers wrappers;
    wrappers.wrap_add(line, "-W");
    EXPECT_EQ(wrappers.wrap_rcsoption("#a.png"), mode) << line;
    EXPECT_EQ(wrappers.wrap_merge_is_copy("#a.png"), copy) << line;
  }
  EXPECT_EQ(capture([] { Wrappers().wrap_add("* -t 'filter'", "-W"); }),
            (Outcome{1, "", "zeb: -t/-f wrappers not supported by this version of ZEB\n"}));
}

TEST_F(WrappersTest, RefuseAModeThatMinusKWouldRefuse) {
  for (const char* line : {"*.gif -k 'b@'", "*.gif -k 'zz'", "*.gif -k b -m 'COPY'",
                           R"(*.gif -k 'a\'b')", "*.gif -k 'kb'"}) {
    // For the same line wrap_add ends the command, while wrap_add_valid returns false and adds no
    // rule.
    EXPECT_EQ(capture([&] { Wrappers().wrap_add(line, "ZEBWRAPPERS"); }).status, 1) << line;
    Wrappers wrappers;
    EXPECT_FALSE(wrappers.wrap_add_valid(line)) << line;
    EXPECT_EQ(wrappers.wrap_rcsoption("a.gif"), std::nullopt) << line;
  }
  EXPECT_EQ(capture([] { Wrappers().wrap_add("*.gif -k 'zz'", "-W"); }),
            (Outcome{1, "",
                     "zeb: invalid keyword mode `zz' in the wrapper for `*.gif' (from -W); "
                     "use kv, kvl, k, v, o or b\n"}));
  Wrappers wrappers;
  EXPECT_TRUE(wrappers.wrap_add_valid("*.gif -k 'kvl'"));
  EXPECT_EQ(wrappers.wrap_rcsoption("a.gif"), "kvl");
}

TEST_F(WrappersTest, LastingRulesComeBeforeADirectorys) {
  write(repo("ZEBROOT/zebwrappers"), "a -k 'b'\n");
  write(home(".zebwrappers"), "[ab] -k 'o'\n");
  ::setenv("ZEBWRAPPERS", "[a-c] -k 'v'", 1);
  write("sub/.zebwrappers", "* -k 'k'\n");
  Wrappers wrappers = Wrappers::wrap_setup();
  const auto modes = [&] {
    std::string letters;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      letters += wrappers.wrap_rcsoption(name).value_or("-");
    }
    return letters;
  };
  cd("sub");
  wrappers.enter_directory();
  wrappers.wrap_add("d -m 'COPY'", "-W");
  // The first matching rule decides, in the order repository, home, environment, command line,
  // directory. `d` therefore shows no mode: its `-W` rule matches before the directory's `*`,
  // though added after it, and names none.
  EXPECT_EQ(modes(), "bov-k");
  cd("..");
  wrappers.enter_directory();
  EXPECT_EQ(modes(), "bov--");
}

}  // namespace
}  // namespace zeb
