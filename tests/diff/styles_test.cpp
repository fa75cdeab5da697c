/*
 * Checks the output styles in two ways. Scripts for random texts go to the programs patch and ed,
 * or to the RCS code, which must rebuild the new text from the old; fixed pairs of texts are
 * compared byte for byte with the expected output. patch and ed must be installed, since apply()
 * runs them through the shell.
 */
#include "diff/fixture.h"
#include "rcs/deltas.h"

namespace zeb {
namespace {

class StylesTest : public EngineTest {
 protected:
  struct Case {
    Arguments options;
    std::string from, to, expected;
  };

  static void check(const std::vector<Case>& cases) {
    for (const auto& [options, from, to, expected] : cases) {
      EXPECT_EQ(compare(options, from, to), expected) << ::testing::PrintToString(options);
    }
  }

  /// The output after the two header lines.
  static std::string hunks(const Arguments& options, std::string_view from, std::string_view to) {
    const std::string output = compare(options, from, to);
    // The inner find stops at the first newline and the outer at the second. On empty output npos
    // + 1 wraps to 0, so the result is empty too.
    return output.substr(output.find('\n', output.find('\n') + 1) + 1);
  }
};

TEST_F(StylesTest, PatchMakesTheNewTextFromTheOld) {
  RandomTexts random;
  for (int round = 0; round < 40; ++round) {
    const std::string from = random.perhaps_unfinished(random.text(round < 15 ? 2 : 40));
    const std::string to = random.perhaps_unfinished(random.edited(from));
    if (from == to) continue;
    for (const char* style : {"-a", "-ac", "-au", "-aU0", "-aU1"}) {
      const std::string script = compare({style, "-Lold", "-Lnew"}, from, to);
      // Without fuzz, patch refuses a hunk whose context is wrong, and --binary keeps the carriage
      // returns that some lines end in.
      ASSERT_EQ(apply("patch --binary --force --fuzz=0", from, script), to) << script;
    }
  }
}

TEST_F(StylesTest, EdMakesTheNewTextFromTheOld) {
  RandomTexts random;
  for (int round = 0; round < 100; ++round) {
    // These texts keep their final newline, since an ed script cannot express a missing one.
    const std::string from = random.text(30);
    const std::string to = random.edited(from);
    const std::string script = compare({"-ae"}, from, to);
    // The script neither saves nor quits, hence the added commands; for equal texts they are all
    // that ed receives.
    ASSERT_EQ(apply("ed -s", from, script + "w\nq\n"), to) << script;
  }
}

TEST_F(StylesTest, AnRcsScriptMakesTheNewTextFromTheOld) {
  RandomTexts random;
  for (int round = 0; round < 1000; ++round) {
    const std::string from = random.perhaps_unfinished(random.text(round % 40));
    const std::string to = random.perhaps_unfinished(random.edited(from));
    ASSERT_EQ(rcs_change_text("text", from, rcs_edit_script(from, to)), to);
  }
}

TEST_F(StylesTest, CommandListsHaveTheirExactForm) {
  const std::string from = lines("abcdef");
  const std::string to = lines("xaycf");
  // -e lists changes from last to first, so that each edit leaves the line numbers of those still
  // to come valid. A lone `.` would end ed's input, so it goes in as `..` and a substitution cuts
  // it back.
  check({
      {{}, from, to, "0a1\n> x\n2c3\n< b\n---\n> y\n4,5d4\n< d\n< e\n"},
      {{"-e"}, from, to, "4,5d\n2c\ny\n.\n0a\nx\n.\n"},
      {{"-f"}, from, to, "a0\nx\n.\nc2\ny\n.\nd4 5\n"},
      {{"-n"}, from, to, "a0 1\nx\nd2 1\na2 1\ny\nd4 2\n"},
      {{"-e"}, "", ".\n", "0a\n..\n.\n1s/^\\.\\././\n"},
      {{}, "a\n", "a", "1c1\n< a\n---\n> a\n\\ No newline at end of file\n"},
      {{"-B"}, "a\nb\n", "\na\n", "2d2\n< b\n"},
      {{"-tT"}, "", "\babc\td\re\b\tf\r\n", "0a1\n>\tabc     d\r>\te\b        f\r\n"},
  });
  EXPECT_EQ(rcs_edit_script(from, to), compare({"-n"}, from, to));
  // A NUL would end a plain literal, so lengths are given: two commands of five bytes and the NUL
  // make 11.
  EXPECT_EQ(rcs_edit_script("a\r\nb\n", {"a\r\n\0", 4}), std::string("d2 1\na2 1\n\0", 11));
}

TEST_F(StylesTest, ContextAndUnifiedHaveTheirExactForm) {
  // A unified range of one line drops its count, and an empty one names the line before it, hence
  // `-0,0`.
  check({
      {{"-C1", "-LA"},
       lines("abcdefgh"),
       lines("aXcdefhY"),
       "*** A\n--- new\tThu Jan  1 00:00:00 1970\n"
       "***************\n*** 1,3 ****\n  a\n! b\n  c\n--- 1,3 ----\n  a\n! X\n  c\n"
       "***************\n*** 6,8 ****\n  f\n- g\n  h\n--- 6,8 ----\n  f\n  h\n+ Y\n"},
      {{"-c", "-LA", "-LB"},
       "",
       "a\n",
       "*** A\n--- B\n***************\n*** 0 ****\n--- 1 ----\n+ a\n"},
      {{"-u", "-LA", "-L", "B b"}, "", "a\nb\n", "--- A\n+++ B b\n@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {{"-uT", "-LA", "-LB"}, "a\nb\n", "a\n", "--- A\n+++ B\n@@ -1,2 +1 @@\n\ta\n-\tb\n"},
  });
}

TEST_F(StylesTest, ChangesShareAHunkWhenTheirContextsMeet) {
  const auto count = [](const Arguments& options, std::string_view from, std::string_view to) {
    // Each unified hunk header holds four `@`, and these texts hold none.
    return std::ranges::count(compare(options, from, to), '@') / 4;
  };
  // Three context lines from either side cover a gap of six equal lines; a seventh keeps the hunks
  // apart.
  EXPECT_EQ(count({"-u"}, lines("a123456b"), lines("x123456y")), 1);
  EXPECT_EQ(count({"-u"}, lines("a1234567b"), lines("x1234567y")), 2);
  EXPECT_EQ(count({"-u", "-10"}, lines("a1234567b"), lines("x1234567y")), 1);
  EXPECT_EQ(count({"-U99999999999"}, lines("a1234567b"), lines("x1234567y")), 1);
  // The inserted blank line splits the eight equal lines into four and four, which joins all the
  // changes. Under -B it is ignored and no longer bridges them.
  const std::string with_blank = lines("x1234") + "\n" + lines("5678y");
  EXPECT_EQ(count({"-u"}, lines("a12345678b"), with_blank), 1);
  EXPECT_EQ(count({"-uB"}, lines("a12345678b"), with_blank), 2);
}

TEST_F(StylesTest, HunksNameTheFunctionAboveThem) {
  const std::string name(45, 'f');
  EXPECT_EQ(hunks({"-pU0"}, "1\n" + name + lines("\n234"), "5\n" + name + lines("\n637")),
            "@@ -1 +1 @@\n-1\n+5\n@@ -4 +4 @@ " + name.substr(5) + "\n-2\n+6\n@@ -6 +6 @@ " +
                name.substr(5) + "\n-4\n+7\n");
  EXPECT_THAT(hunks({"-p"}, "main" + lines("\n1234"), "main" + lines("\n123")),
              StartsWith("*************** main\n"));
  EXPECT_THAT(hunks({"-U0", "-F^1"}, lines("1a2"), lines("1a")), StartsWith("@@ -3 +2,0 @@ 1\n"));
}

TEST_F(StylesTest, IfdefWrapsEachKindOfChange) {
  check({{{"-DX"},
          lines("abcde"),
          lines("acYeZ"),
          "a\n#ifndef X\nb\n#endif /* not X */\nc\n#ifndef X\nd\n#else /* X */\nY\n#endif /* X */\n"
          "e\n#ifdef X\nZ\n#endif /* X */\n"},
         {{"-DX"}, "a", "a", "a\n"},
         {{"--line-format=%-3dn|%l%c'\\012'%%%q"}, "a\n", "b\n", "1  |a\n%%q1  |b\n%%q"},
         {{"--old-line-format=-%L", "--unchanged-line-format="}, "a\nb", "a\n", "-b"},
         {{"-B", "--unchanged-group-format=%>"}, "a\n", "\n\n\na\n", "\n\n\na\n"}});
}

TEST_F(StylesTest, GroupFormatsKnowEveryDirective) {
  const std::pair<std::string, std::string> cases[] = {
      {"%de %df %dl %dm %dn %dE %dF %dL %dM %dN", "1 2 3 4 2 1 2 2 3 1"},
      {"%<%>%=%%", "b\nc\nx\nb\nc\n%"},
      {"%03on %.2xl %c'\\101'%c':'%X'z'", "002 03 A:7A"},
      {"%c'ab' %dz %s %n %c'\\9' %", "%c'ab' %dz %s %n %c'\\9' %"},
      {"%(N=1?one:%<)%(n=1?%<:%dn)", "one2"},
      {"%(n=2?%(N=2?a:b):%(N=1?c:d))!", "b!"},
      {"%(n=2?line(s):x)%(n=9?hidden)%(N=1?.)", "line(s)."},
      {"%(n=?a:b)", "%(n=?a:b)"},
      {replace_all(std::string(100'000, '.'), ".", "%(1=1?") + "deep", "deep"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(compare({"--unchanged-group-format=", "--changed-group-format=" + text},
                      lines("abcd"), lines("axd")),
              expected);
  }
}

TEST_F(StylesTest, SideBySideMarksAndCutsLines) {
  const std::string from = lines("abcd");
  const std::string to = lines("aXYc");
  // At width 11 each text gets four columns, with three between them for the mark. `/` shows that
  // the new line lacks its newline, `\` that the old one does.
  check({
      {{"-y"}, "a\n", "b\n", "a\t\t\t\t\t\t\t      |\tb\n"},
      {{"-ytW11"}, from, to, "a      a\nb    | X\n     > Y\nc      c\nd    <\n"},
      {{"-ytW11", "--left-column"}, "a\n", "a\n", "a    (\n"},
      {{"-ytW11", "--suppress-common-lines"}, from, to, "b    | X\n     > Y\nd    <\n"},
      {{"-tW11", "--sdiff-merge-assist"}, "a\nb\n", "a\n", "i1,1\na      a\nc1,0\nb    <\n"},
      {{"-ytW11", "-B"}, "a\n", "a\n\n", "a      a\n     )\n"},
      {{"-ytW11"}, "abcdef\n", "uvwxyz", "abcd / uvwx\n"},
      {{"-ytW11"}, "a", "\n", "a    \\\n"},
      {{"-yW30"}, "a\tb\tc\n", "x\ry\bz\n", "a\tb     |\tx\r\t\ty\bz\n"},
      {{"-yW1"}, "a\n", "b\n", "|\n"},
  });
}

}  // namespace
}  // namespace zeb
