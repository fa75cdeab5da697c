/*
 * Runs whole command lines on small files and checks the exit status, standard output and error
 * text: 0 for no differences, 1 for differences, 2 for trouble. The fixture writes `a` and `b`
 * before each test, and tests that need directories build two trees beside them. Files written in
 * one step stay for the next, so the order of steps within a test matters.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diff/fixture.h"
#include "platform/paths.h"

namespace zeb {
namespace {

class DiffRunTest : public EngineTest {
 protected:
  DiffRunTest() {
    write("a", "1\n");
    write("b", "2\n");
  }

  // `kind` is a file in one tree and a directory in the other, while `gone` and `new` each exist
  // on one side.
  static void make_trees() {
    for (const char* name : {"x/same", "y/same", "x/changed", "x/gone", "x/sub/f", "x/kind"}) {
      write(name, "1\n");
    }
    for (const char* name : {"y/changed", "y/new", "y/sub/f", "y/kind/f"}) write(name, "2\n");
  }

  Outcome run_with_input(std::string_view command, const char* file) const {
    // The old input must be duplicated before dup2 replaces it and put back before returning, or
    // later tests would read from `file`.
    const int saved = ::dup(STDIN_FILENO);
    const int input = ::open(file, O_RDONLY);
    ::dup2(input, STDIN_FILENO);
    Outcome outcome = run(command);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ::close(input);
    return outcome;
  }

  const std::string changed = "1c1\n< 1\n---\n> 2\n";
};

TEST_F(DiffRunTest, FaultsGiveAMessageAndTrouble) {
  make_trees();
  const std::string hint = "\ndiff: Try `diff --help' for more information.";
  const std::pair<const char*, std::string> cases[] = {
      {"a", "missing operand" + hint},
      {"a b a", "extra operand" + hint},
      {"-Z a b", "invalid option -- 'Z'" + hint},
      {"-C 5 -7 a b", "context length specified twice"},
      {"-1 -u -2 a b", "context length specified twice"},
      {"-U x a b", "invalid context length argument"},
      {"-L1 -L2 -L3 a b", "too many file label options"},
      {"-W0 a b", "column width must be a positive integer"},
      {"--horizon-lines=-1 a b", "horizon must be a nonnegative integer"},
      {"-X none a b", "none: No such file or directory"},
      {"a none", "none: No such file or directory"},
      {"x a", "x/a: No such file or directory"},
      {"- x", "can't compare - to a directory"},
      {"-DX x y", "-D option not supported with directories"},
      {"-l a b", "This port does not support the --paginate option to diff."},
  };
  for (const auto& [words, message] : cases) {
    EXPECT_EQ(run(concat("diff ", words)), (Outcome{2, "", "diff: " + message + "\n"}));
  }
  StringSink out;
  EXPECT_EQ(outcome_of([&] { return diff_texts({"-Ux"}, {}, {}, out); }),
            (Outcome{2, "", "diff: invalid context length argument\n"}));
}

TEST_F(DiffRunTest, ConflictingOptionsWarnAndTheLastWins) {
  EXPECT_EQ(run("diff -u a b -n"),
            (Outcome{1, "d1 1\na1 1\n2\n", "diff: conflicting specifications of output style\n"}));
  // A conflict is just a warning, so the status stays 1. `y` appears twice, once for the old line
  // and once for the new.
  EXPECT_EQ(run("diff --line-format=x --line-format=y a b"),
            (Outcome{1, "yy", "diff: conflicting line format\n"}));
  EXPECT_EQ(run("diff -DX -DY a b").err, "diff: conflicting #ifdef formats\n");
  EXPECT_EQ(run("diff -DX --old-group-format= a b").err, "diff: conflicting group format\n");
  EXPECT_EQ(run("diff -I\\( a b"), (Outcome{1, changed, "diff: \\(: Unmatched ( or \\(\n"}));
}

TEST_F(DiffRunTest, EditorScriptsCannotShowAMissingNewline) {
  write("c", "2");
  EXPECT_EQ(run("diff -e a c"), (Outcome{2, "1c\n2\n.\n", "diff: No newline at end of file c\n"}));
  // `c` and `b` differ in nothing but the final newline, so no command is printed and the status
  // and message alone tell of it.
  EXPECT_EQ(run("diff -f c b"), (Outcome{2, "", "diff: No newline at end of file c\n"}));
}

TEST_F(DiffRunTest, TheOutputFileIsOpenedLateAndChecked) {
  const auto into = [&](const char* output, std::string_view command) {
    return outcome_of([&] { return diff_run(line2argv(command), output); });
  };
  EXPECT_EQ(into("out", "diff a b"), (Outcome{1}));
  EXPECT_EQ(into("out", "diff a b a").status, 2);
  EXPECT_EQ(into("out", "diff -v"), (Outcome{0, "diff - Tarnby textkit version 2.7\n"}));
  EXPECT_THAT(into("out", "diff --help").out,
              StartsWith("Usage: diff [OPTION]... FILE1 FILE2\n\n"));
  // This is still the first run's result: the fault, version and help runs in between must not
  // have truncated the file.
  EXPECT_EQ(read("out"), changed);
  EXPECT_EQ(into(".", "diff a b"),
            (Outcome{2, "", "diff: could not open output file: Is a directory\n"}));
  EXPECT_EQ(into("/dev/full", "diff a b"), (Outcome{2, "", "diff: write error\n"}));
}

TEST_F(DiffRunTest, TheCallersOptionParseIsLeftAlone) {
  for (const char* command : {"diff a b", "diff -Z a b", "diff3 a a b"}) {
    // optind is getopt's global position. Setting it anew for each command shows which one
    // disturbs it, on the fault path too.
    optind = 7;
    run(command);
    EXPECT_EQ(optind, 7) << command;
  }
}

TEST_F(DiffRunTest, OperandsMayBeSpecial) {
  write("dir/a", "2\n");
  write("-u", "2\n");
  EXPECT_EQ(run("diff ./a dir"), (Outcome{1, changed}));
  EXPECT_EQ(run("diff -- a -u"), (Outcome{1, changed}));
  EXPECT_EQ(run(concat("diff ", null_device(), " a")), (Outcome{1, "0a1\n> 1\n"}));
  EXPECT_EQ(run("diff -s a ./a"), (Outcome{0, "Files a and ./a are identical\n"}));
  EXPECT_EQ(run_with_input("diff - b", "a"), (Outcome{1, changed}));
  // Both operands share one read of the input; a second read would start at its end and the texts
  // would differ.
  EXPECT_EQ(run_with_input("diff -DX - -", "a"), (Outcome{0, "1\n"}));
}

TEST_F(DiffRunTest, DirectoriesAreComparedByName) {
  make_trees();
  ASSERT_EQ(::mkfifo("y/pipe", 0600), 0);
  EXPECT_EQ(run("diff x y/"),
            (Outcome{1, "diff x/changed y/changed\n" + changed +
                            "Only in x: gone\n"
                            "File x/kind is a regular file while file y/kind is a directory\n"
                            "Only in y/: new\nOnly in y/: pipe\n"
                            "Common subdirectories: x/sub and y/sub\n"}));
  // The patterns take out `kind` and `changed`, and `-x` takes out `sub`. With -P a file missing
  // on the left counts as empty, but `gone`, missing on the right, is still just named.
  write("patterns", "k*\nchanged\n");
  EXPECT_EQ(
      run("diff x y -rPn -X patterns -x s?b").out,
      "Only in x: gone\ndiff -rPn -X patterns -x s?b x/new y/new\na0 1\n2\nOnly in y: pipe\n");
  // Written after the runs above, whose listings would otherwise name it. Without -r a lone
  // directory is only named, even under -N; with -r its files are compared.
  write("x/tree/f", "1\n");
  EXPECT_EQ(run("diff -Nq x y").out,
            "Files x/changed and y/changed differ\nFiles x/gone and y/gone differ\n"
            "File x/kind is a regular file while file y/kind is a directory\n"
            "Files x/new and y/new differ\nOnly in y: pipe\n"
            "Common subdirectories: x/sub and y/sub\nOnly in x: tree\n");
  // -S skips names before `same` at the top level alone: `f` sorts earlier, but sub/f and tree/f
  // are still compared.
  EXPECT_EQ(run("diff -rNqs -S same x y").out,
            "Files x/same and y/same are identical\nFiles x/sub/f and y/sub/f differ\n"
            "Files x/tree/f and y/tree/f differ\n");
  EXPECT_EQ(run("diff -lr -S pipe x y").out, "Only in y: pipe\n");
}

}  // namespace
}  // namespace zeb
