#include "diff/fixture.h"

namespace zeb {
namespace {

class ThreeWayTest : public EngineTest {
 protected:
  static void write_texts(std::string_view mine, std::string_view older, std::string_view yours) {
    write("m", mine);
    write("o", older);
    write("y", yours);
  }

  /// Mine alone, older alone, yours alone and then all three differ.
  static void write_every_kind() {
    write_texts(lines("M1B2c3X"), lines("a1b2c3d"), lines("a1B23Y"));
  }

  static Outcome merge(std::string_view mine, std::string_view older, std::string_view yours) {
    StringSink out;
    const int status = merge_texts({"m", mine}, {"o", older}, {"y", yours}, out);
    return {status, out.take()};
  }
};

TEST_F(ThreeWayTest, MergeTakesBothSidesAndBracketsOverlaps) {
  EXPECT_EQ(merge(lines("Xbcde"), lines("abcde"), lines("abYe")), (Outcome{0, lines("XbYe")}));
  EXPECT_EQ(merge("a\nb\nc\n", "b\nc\n", "b\nc"), (Outcome{0, "a\nb\nc"}));
  EXPECT_EQ(merge(lines("aXc"), lines("abc"), lines("aYc")),
            (Outcome{1, "a\n<<<<<<< m\nX\n=======\nY\n>>>>>>> y\nc\n"}));
  EXPECT_EQ(merge(lines("Xb"), lines("ab"), lines("aY")),
            (Outcome{1, "<<<<<<< m\nX\nb\n=======\na\nY\n>>>>>>> y\n"}));
  EXPECT_EQ(merge("a\nX", "a\nb", "a\nY"),
            (Outcome{1, "a\n<<<<<<< m\nX\n=======\nY\n>>>>>>> y\n"}));
}

TEST_F(ThreeWayTest, AChangeOnOneSideOrOnBothAlikeMergesCleanly) {
  RandomTexts random;
  for (int round = 0; round < 1000; ++round) {
    // Large changes between long common ends are those that the horizon affects.
    const std::string start = random.text(40);
    const std::string end = random.text(40);
    const std::string older = random.perhaps_unfinished(start + random.text(60) + end);
    const std::string newer = random.perhaps_unfinished(start + random.text(60) + end);
    ASSERT_EQ(merge(newer, older, older), (Outcome{0, newer}));
    ASSERT_EQ(merge(newer, older, newer), (Outcome{0, newer}));
    ASSERT_EQ(merge(older, older, newer), (Outcome{0, newer}));
  }
}

/// Texts of few distinct lines in stretches that unique lines divide. Each stretch is left
/// alone or rewritten by one side, so the sound merge is known.
struct DividedTexts {
  std::string older, mine, yours, merged;
};

DividedTexts divided_texts(RandomTexts& random) {
  static const std::vector<std::string_view> pool = {"a\n", "b\n", "}\n", "{\n", "\n"};
  const auto some_lines = [&](std::size_t most) {
    std::string text;
    for (std::size_t count = random.below(most + 1); count > 0; --count) {
      text += pool[random.below(pool.size())];
    }
    return text;
  };
  DividedTexts texts;
  for (std::size_t stretch = 0, count = 2 + random.below(4); stretch < count; ++stretch) {
    const std::string original = some_lines(8);
    std::string rewritten;
    for (std::string_view rest = original; !rest.empty();) {
      const std::string line = concat(take_until(rest, "\n"), "\n");
      if (random.below(4) == 0) rewritten += some_lines(2);
      if (random.below(4) != 0) rewritten += random.below(4) == 0 ? some_lines(1) : line;
    }
    rewritten += some_lines(random.below(2));
    const std::size_t who = random.below(3);  // Nobody, mine or yours.
    const std::string divider = concat("unique ", std::to_string(stretch), "\n");
    texts.older += original + divider;
    texts.mine += (who & 1 ? rewritten : original) + divider;
    texts.yours += (who & 2 ? rewritten : original) + divider;
    texts.merged += (who != 0 ? rewritten : original) + divider;
  }
  return texts;
}

TEST_F(ThreeWayTest, AChangeInARunOfEqualLinesStaysWithTheSideThatMadeIt) {
  // Compared with yours, mine places the change of yours elsewhere in the run of b.
  write_texts(lines("bXbYaaabbbbaZ"), lines("bXaYaaabbbbaZ"), lines("bXaYaaabbcbaZ"));
  EXPECT_EQ(merge(read("m"), read("o"), read("y")), (Outcome{0, lines("bXbYaaabbcbaZ")}));
  EXPECT_EQ(run("diff3 -e m o y"), (Outcome{0, "11d\n9a\nc\n.\n"}));
  EXPECT_EQ(run("diff3 m o y").out,
            "====1\n1:3c\n  b\n2:3c\n3:3c\n  a\n====3\n1:9a\n2:9a\n3:10c\n  c\n"
            "====3\n1:11c\n2:11c\n  b\n3:11a\n");
}

TEST_F(ThreeWayTest, TheSameChangePlacedApartIsMadeOnce) {
  // The one } that mine adds sets the two comparisons with the older text apart before it.
  write_texts(lines("babbaU}a"), lines("}abaaUa"), lines("babbaUa"));
  EXPECT_EQ(merge(read("m"), read("o"), read("y")), (Outcome{0, read("m")}));
  EXPECT_EQ(run("diff3 m o y").out,
            "====2\n1:1c\n3:1c\n  b\n2:1c\n  }\n====2\n1:3,4c\n3:3,4c\n  b\n  b\n2:3c\n  b\n"
            "====2\n1:5a\n3:5a\n2:5c\n  a\n====1\n1:7c\n  }\n2:6a\n3:6a\n");
}

TEST_F(ThreeWayTest, AnInsertionOfBothPlacedApartBesideAnotherChangeIsAConflict) {
  // Both insert -aa after 1, and mine also takes the - before 1 away. The two comparisons with
  // the older text place the insertion apart, and taking both would make it twice.
  EXPECT_EQ(merge(lines("0-a1--aa2"), lines("0-a-1-a2"), lines("0-a-1--aa2")),
            (Outcome{1, lines("0-a1--") + "<<<<<<< m\n" + lines("aa") + "=======\n" + lines("-aa") +
                            ">>>>>>> y\n" + lines("2")}));
}

TEST_F(ThreeWayTest, ChangesApartFromEachOtherAreAllMerged) {
  RandomTexts random;
  for (int round = 0; round < 5000; ++round) {
    const DividedTexts texts = divided_texts(random);
    const Outcome merged = merge(texts.mine, texts.older, texts.yours);
    ASSERT_TRUE(merged.status == 1 || merged.out == texts.merged) << "mine:\n"
                                                                  << texts.mine << "older:\n"
                                                                  << texts.older << "yours:\n"
                                                                  << texts.yours;
  }
}

TEST_F(ThreeWayTest, EdScriptsMakeTheMergedText) {
  RandomTexts random;
  for (int round = 0; round < 30; ++round) {
    const std::string older = random.text(40);
    const std::string mine = random.edited(older);
    write_texts(mine, older, random.edited(older));
    for (const std::string kind : {"e", "E", "A", "x", "X", "3"}) {
      const Outcome script = run("diff3 -ai" + kind + " m o y");
      ASSERT_EQ((Outcome{script.status, apply("ed -s", mine, script.out)}),
                run("diff3 -am" + kind + " m o y"));
    }
  }
}

TEST_F(ThreeWayTest, OptionsSelectTheBlocks) {
  write_every_kind();
  const std::pair<const char*, Outcome> cases[] = {
      {"",
       {0,
        "====1\n1:1c\n  M\n2:1c\n3:1c\n  a\n====2\n1:3c\n3:3c\n  B\n2:3c\n  b\n"
        "====3\n1:5c\n2:5c\n  c\n3:4a\n====\n1:7c\n  X\n2:7c\n  d\n3:6c\n  Y\n"}},
      {"-e", {0, "7c\nY\n.\n5d\n"}},
      {"-3i", {0, "5d\nw\nq\n"}},
      {"-x", {0, "7c\nY\n.\n"}},
      {"-X", {1, "7a\n=======\nY\n>>>>>>> y\n.\n6a\n<<<<<<< m\n.\n"}},
      {"-m -L I -L II",
       {1,
        "M\n1\n<<<<<<< II\nb\n=======\nB\n>>>>>>> y\n2\n3\n"
        "<<<<<<< I\nX\n||||||| II\nd\n=======\nY\n>>>>>>> y\n"}},
      {"-E -am", merge(read("m"), read("o"), read("y"))},
      {"-v", {0, "diff3 - Tarnby textkit version 2.7\n"}},
  };
  for (const auto& [options, expected] : cases) {
    EXPECT_EQ(run(concat("diff3 ", options, " m o y")), expected) << options;
  }
}

TEST_F(ThreeWayTest, StandardInputMayBeYours) {
  write_every_kind();
  ASSERT_TRUE(std::freopen("y", "r", stdin));
  EXPECT_EQ(run("diff3 m o -"), run("diff3 m o y"));
}

TEST_F(ThreeWayTest, AMissingNewlineIsNoted) {
  write_texts("a\n", "a\n", "b");
  const std::string note = "\\ No newline at end of file\n";
  EXPECT_EQ(run("diff3 -T m o y").out, "====3\n1:1c\n2:1c\n\ta\n3:1c\n\tb\n" + note);
  EXPECT_EQ(run("diff3 -e m o y"), (Outcome{0, "1c\nb\n.\n", "diff3:" + note}));
}

TEST_F(ThreeWayTest, FaultsGiveAMessageAndTrouble) {
  write_texts("a\n", {"\0", 1}, "b\n");
  const std::string hint = "\ndiff3: Try `diff3 --help' for more information.";
  const std::pair<const char*, std::string> cases[] = {
      {"m o", "missing operand" + hint},
      {"-Z m o y", "invalid option -- 'Z'" + hint},
      {"-e -E m o y", "incompatible options" + hint},
      {"-im m o y", "incompatible options" + hint},
      {"-e -L1 m o y", "incompatible options" + hint},
      {"-m -L1 -L2 -L3 -L4 m o y", "Too many labels were given.  The limit is 3." + hint},
      {"- o -", "`-' specified for more than one input file"},
      {"m none y", "none: No such file or directory"},
      {"m . y", ".: Is a directory"},
      {"m o y", "diff error: Binary files o and y differ"},
  };
  for (const auto& [words, message] : cases) {
    EXPECT_EQ(run(concat("diff3 ", words)), (Outcome{2, "", "diff3: " + message + "\n"}));
  }
}

}  // namespace
}  // namespace zeb
