#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "diff/fixture.h"
#include "diff/three_way.h"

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
  EXPECT_EQ(run("diff3 -e m o y"), (Outcome{0, "10c\nc\n.\n"}));
  EXPECT_EQ(run("diff3 m o y").out,
            "====1\n1:3c\n  b\n2:3c\n3:3c\n  a\n====3\n1:10c\n2:10c\n  b\n3:10c\n  c\n");
}

TEST_F(ThreeWayTest, TheSameChangePlacedApartIsMadeOnce) {
  // The one } that mine adds sets the two comparisons with the older text apart before it.
  write_texts(lines("babbaU}a"), lines("}abaaUa"), lines("babbaUa"));
  EXPECT_EQ(merge(read("m"), read("o"), read("y")), (Outcome{0, read("m")}));
  // Both add the same two lines beyond U, and mine also changes the first.
  EXPECT_EQ(merge(lines("cUbab"), lines("aUb"), lines("aUbab")), (Outcome{0, lines("cUbab")}));
  // Both insert the same lines beyond unique 0, where two comparisons of the whole texts placed
  // them apart. Yours' rewrite before it matches more of the older text across unique 0 than on
  // either side of it: for all the merge can tell, yours moved unique 0, which then cannot be a
  // fixed point. Without it, as without any line that each text holds once, the comparisons
  // place the insertions apart again: made twice or once, the merge can't tell, so it is a
  // conflict.
  const std::string older = "a\n{\nb\n}\n{\n{\n}\n\nunique 0\n}\n{\n{\nb\nunique 1\n";
  const std::string mine = "a\n{\nb\n}\n{\n{\n}\n\nunique 0\n}\n\n}\n{\n{\nb\n}\nb\na\nunique 1\n";
  const std::string yours = "b\n\n{\n}\nb\n}\nunique 0\n}\n\n}\n{\n{\nb\n}\nb\na\nunique 1\n";
  EXPECT_EQ(merge(mine, older, yours).status, 1);
  const std::string again = "unique 0\nunique 1\na\nb\n";
  EXPECT_EQ(merge(mine + again, older + again, yours + again).status, 1);
}

TEST_F(ThreeWayTest, AnInsertionOfBothBesideAnotherChangeIsMadeOnce) {
  // Both insert -aa after 1, and mine also takes the - before 1 away.
  EXPECT_EQ(merge(lines("0-a1--aa2"), lines("0-a-1-a2"), lines("0-a-1--aa2")),
            (Outcome{0, lines("0-a1--aa2")}));
}

/// An edit of one line of a run: its replacement or deletion, or an insertion before it.
struct RunEdit {
  enum class Kind { replace, remove, insert } kind;
  std::size_t place;
  std::string line;
};

/// The run with edits of different places made; nothing where two collide.
std::optional<std::string> edited_run(const std::vector<std::string>& run,
                                      const std::vector<RunEdit>& edits) {
  std::map<std::size_t, const RunEdit*> changed, inserted;
  for (const RunEdit& edit : edits) {
    auto& made = edit.kind == RunEdit::Kind::insert ? inserted : changed;
    if (!made.emplace(edit.place, &edit).second) return std::nullopt;
  }
  std::string text;
  for (std::size_t place = 0; place <= run.size(); ++place) {
    if (inserted.contains(place)) text += inserted[place]->line;
    if (place == run.size()) break;
    if (!changed.contains(place)) {
      text += run[place];
    } else if (changed[place]->kind == RunEdit::Kind::replace) {
      text += changed[place]->line;
    }
  }
  return text;
}

TEST_F(ThreeWayTest, OneLineEditsInARunOfEqualLinesAreMergedOrMarked) {
  const struct {
    std::string mine, older, yours, merged;
  } cases[] = {
      {"\n\n\n\n\n\nmine\n\ny\n", "\n\n\n\n\n\n\n\ny\n", "yours\n\n\n\n\n\n\n\ny\n",
       "yours\n\n\n\n\n\nmine\n\ny\n"},
      {lines("wxx"), lines("xxx"), lines("xx"), lines("wx")},
  };
  for (const auto& [mine, older, yours, merged] : cases) {
    EXPECT_EQ(merge(mine, older, yours), (Outcome{0, merged})) << older;
  }
  // The line that one side deleted may be the one that the other replaced.
  EXPECT_EQ(merge(lines("xx"), lines("xxx"), lines("xwx")).status, 1);
  EXPECT_EQ(merge(lines("ba"), lines("aa"), lines("a")).status, 1);
}

TEST_F(ThreeWayTest, EditsInARunOfEqualLinesAreRightOrAConflict) {
  // Each side replaces, deletes or inserts one line. A deleted line could be any of the run, so
  // each reading that keeps the two edits apart gives a right merge, and so does a conflict.
  RandomTexts random;
  for (int round = 0; round < 3000; ++round) {
    const std::vector<std::string> run(2 + random.below(7), random.below(2) ? "x\n" : "\n");
    const std::string before = random.below(2) ? "before\n" : "";
    const std::string after = random.below(2) ? "after\n" : "";
    std::vector<RunEdit> edits;
    for (const char* line : {"mine\n", "yours\n"}) {
      const auto kind = static_cast<RunEdit::Kind>(random.below(3));
      edits.push_back({kind, random.below(run.size() + (kind == RunEdit::Kind::insert)), line});
    }
    const std::string mine = before + *edited_run(run, {edits[0]}) + after;
    const std::string yours = before + *edited_run(run, {edits[1]}) + after;
    const auto readings = [&](const RunEdit& edit) {
      std::vector<RunEdit> all{edit};
      for (std::size_t place = 0; edit.kind == RunEdit::Kind::remove && place < run.size();) {
        all.push_back({edit.kind, place++, edit.line});
      }
      return all;
    };
    std::vector<std::string> right;
    if (mine == yours) right.push_back(mine);
    for (const RunEdit& first : readings(edits[0])) {
      for (RunEdit second : readings(edits[1])) {
        const bool same_deletion = first.kind == RunEdit::Kind::remove &&
                                   second.kind == first.kind && second.place == first.place;
        const auto text =
            edited_run(run, same_deletion ? std::vector{first} : std::vector{first, second});
        if (text) right.push_back(before + *text + after);
      }
    }
    const Outcome merged = merge(mine, before + *edited_run(run, {}) + after, yours);
    ASSERT_TRUE(merged.status == 1 || std::ranges::find(right, merged.out) != right.end())
        << "mine:\n"
        << mine << "yours:\n"
        << yours << "merged:\n"
        << merged.out;
  }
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

TEST_F(ThreeWayTest, ALineThatOneSideMovedIsNoFixedPoint) {
  // One character a line. Cut at U (or E, or e) as a fixed point, the lines that one side moved
  // it over looked deleted on one side and inserted on the other, and were taken for the other
  // side's change. In the last three, a comparison that matched as much but in more runs than
  // it need (deleting two a and inserting one, say, where one a was replaced) read a side's
  // change apart from where the other side's change lay. `right` is the one clean merge that is
  // right, if there is one; otherwise it must be a conflict.
  const struct {
    std::string_view older, mine, yours, right;
  } cases[] = {{"}}E}", "E}}}", "}}E}}}", "E}}}}}"},
               {"xxU", "U", "Uxx", ""},
               {"acbdd", "acb", "acddb", ""},
               {"}}e", "e}}E", "e", ""},
               {"U{{a{{a{", "U{{{{{a", "{{a{U{a{", "{{{{U{a"},
               {"Ubb}}b}", "bb}U}b}", "Ub}}}b", "b}}U}b"},
               {"aaUa}}}b", "aaU}a}n}b", "aaaU}}}b", ""},
               // Yours deleted ab before U and made mine's change after it alike; read as a
               // move of U over ab, it took mine's ab for an insertion of its own.
               {"}{eabUabb}b{", "}{eabUababb}{", "}{eUababb}{", "}{eUababb}{"}};
  for (const auto& [older, mine, yours, right] : cases) {
    const Outcome merged = merge(lines(mine), lines(older), lines(yours));
    EXPECT_TRUE(merged.status == 1 || (!right.empty() && merged.out == lines(right)))
        << older << " " << mine << " " << yours << ":\n"
        << merged.out;
  }
}

TEST_F(ThreeWayTest, ALineThatBothSidesMovedAlikeIsMovedOnce) {
  // Both moved U below d, and mine inserted x on the way: U lands in one block, changed alike,
  // so the change between stands as mine made it.
  EXPECT_EQ(merge(lines("axbcdUe"), lines("Uabcde"), lines("abcdUe")),
            (Outcome{0, lines("axbcdUe")}));
}

TEST_F(ThreeWayTest, AStretchTooLongToReadExactlyIsAConflictWhereBothSidesChangedIt) {
  // Lines of two kinds, of which mine deletes many: too many to find a reading with the fewest
  // runs at the cost allowed for any comparison, and the fast search's reading could then take
  // yours' change for its own. Where yours changed nothing, mine's text stands as it is.
  std::string older;
  std::string mine;
  for (int line = 0; line < 1500; ++line) {
    const std::string_view kind = line * line % 7 < 3 ? "a\n" : "b\n";
    older += kind;
    if (line % 3 != 0 || line >= 1200) mine += kind;
  }
  const std::string yours = older + "end\n";
  const auto conflicts = [&](std::string_view yours, double contested_cells) {
    const ThreeWayComparison comparison =
        make_3way_diff({mine, older, yours}, {.contested_cells = contested_cells});
    return std::ranges::count(comparison.blocks, diff3_block::Kind::all, &diff3_block::kind);
  };
  EXPECT_EQ(conflicts(older, 0), 0);
  EXPECT_EQ(conflicts(yours, 0), 1);
  EXPECT_EQ(conflicts(yours, ThreeWayOptions{}.contested_cells), 0);
  EXPECT_EQ(merge(mine, older, yours), (Outcome{0, mine + "end\n"}));
}

/// The changes of a reading: older lines from `begin` to `end` become `lines`, one a character.
struct ReadChange {
  int begin, end;
  std::string lines;
  auto operator<=>(const ReadChange&) const = default;
};

/// Each largest matching of the lines of `newer` with those of `older` that has the fewest
/// change regions, as its changes.
std::vector<std::vector<ReadChange>> readings(const std::string& older, const std::string& newer) {
  const int rows = static_cast<int>(older.size());
  const int columns = static_cast<int>(newer.size());
  std::vector common(rows + 1, std::vector<int>(columns + 1));  // Of the ends from (i, j) on.
  for (int i = rows - 1; i >= 0; --i) {
    for (int j = columns - 1; j >= 0; --j) {
      common[i][j] = older[i] == newer[j] ? common[i + 1][j + 1] + 1
                                          : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::set<std::vector<ReadChange>> found;
  std::vector<std::pair<int, int>> pairs = {{-1, -1}};
  const std::function<void(int, int)> walk = [&](int i, int j) {
    if (common[i][j] == 0) {
      std::vector<ReadChange> changes;
      pairs.emplace_back(rows, columns);
      for (std::size_t k = 1; k < pairs.size(); ++k) {
        const auto [from_i, from_j] = pairs[k - 1];
        const auto [to_i, to_j] = pairs[k];
        if (to_i > from_i + 1 || to_j > from_j + 1) {
          changes.push_back({from_i + 1, to_i, newer.substr(from_j + 1, to_j - from_j - 1)});
        }
      }
      pairs.pop_back();
      found.insert(changes);
      return;
    }
    if (older[i] == newer[j] && common[i][j] == common[i + 1][j + 1] + 1) {
      pairs.emplace_back(i, j);
      walk(i + 1, j + 1);
      pairs.pop_back();
    }
    if (common[i + 1][j] == common[i][j]) walk(i + 1, j);
    if (common[i][j + 1] == common[i][j]) walk(i, j + 1);
  };
  walk(0, 0);
  std::size_t fewest = older.size() + newer.size() + 1;
  for (const auto& changes : found) fewest = std::min(fewest, changes.size());
  std::vector<std::vector<ReadChange>> result;
  for (const auto& changes : found) {
    if (changes.size() == fewest) result.push_back(changes);
  }
  return result;
}

/// Whether two changes share an older line, or lie so close that their order is open.
bool overlap(const ReadChange& first, const ReadChange& second) {
  if (std::max(first.begin, second.begin) < std::min(first.end, second.end)) return true;
  const auto inserts = [](const ReadChange& change) { return change.begin == change.end; };
  if (inserts(first) && inserts(second)) return first.begin == second.begin;
  if (!inserts(first)) return inserts(second) && overlap(second, first);
  return (second.begin < first.begin && first.begin < second.end) ||
         ((first.begin == second.begin || first.begin == second.end) && !second.lines.empty());
}

/// The texts that a pair of readings gives where no two changes of different sides overlap; a
/// change that both made alike is made once.
std::set<std::string> right_merges(const std::string& older, const std::string& mine,
                                   const std::string& yours) {
  std::set<std::string> right;
  for (const auto& ours : readings(older, mine)) {
    for (const auto& theirs : readings(older, yours)) {
      std::set<ReadChange> both(ours.begin(), ours.end());
      bool apart = true;
      for (const ReadChange& change : theirs) {
        apart &= std::ranges::none_of(
            ours, [&](const ReadChange& our) { return our != change && overlap(our, change); });
        both.insert(change);
      }
      if (!apart) continue;
      std::string merged;
      int done = 0;
      for (const ReadChange& change : both) {
        merged += older.substr(done, change.begin - done) + change.lines;
        done = change.end;
      }
      right.insert(merged + older.substr(done));
    }
  }
  return right;
}

TEST_F(ThreeWayTest, AMoveOfAUniqueLineBesideAnEditIsRightOrAConflict) {
  // A few lines of two or three kinds around U. One side moves U; the other inserts, deletes or
  // replaces one or two lines, with one of those kinds or with n. A move has several readings.
  // The longer rounds, with two edits, more often hold an edit that a comparison can read in
  // more runs than it need.
  RandomTexts random;
  for (int round = 0; round < 4000; ++round) {
    const bool longer = round >= 2000;
    const std::string pool = "ab}{_";
    std::string kinds;
    for (std::size_t count = 2 + random.below(2); kinds.size() < count;) {
      const char kind = pool[random.below(pool.size())];
      if (kinds.find(kind) == std::string::npos) kinds += kind;
    }
    std::string around;
    for (std::size_t count = (longer ? 5 : 3) + random.below(longer ? 4 : 6);
         around.size() < count;) {
      around += kinds[random.below(kinds.size())];
    }
    const std::size_t place = random.below(around.size() + 1);
    std::size_t to = random.below(around.size());
    to += to >= place ? 1 : 0;
    const std::string older = std::string(around).insert(place, "U");
    const std::string moved = std::string(around).insert(to, "U");
    std::string edited = older;
    for (std::size_t edits = longer ? 2 : 1 + random.below(2); edits > 0; --edits) {
      const std::string lines = kinds + "n";
      const char line = lines[random.below(lines.size())];
      std::size_t at = random.below(edited.size());
      if (edited[at] == 'U' || random.below(3) == 0) {
        edited.insert(random.below(edited.size() + 1), 1, line);
      } else if (random.below(2) == 0) {
        edited.erase(at, 1);
      } else {
        edited[at] = line;
      }
    }
    const bool mine_moves = random.below(2) == 0;
    const std::string& mine = mine_moves ? moved : edited;
    const std::string& yours = mine_moves ? edited : moved;
    const Outcome merged = merge(lines(mine), lines(older), lines(yours));
    if (merged.status == 1) continue;
    bool right = false;
    for (const std::string& text : right_merges(older, mine, yours))
      right |= merged.out == lines(text);
    ASSERT_TRUE(right) << "older " << older << ", mine " << mine << ", yours " << yours
                       << ", merged:\n"
                       << merged.out;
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
