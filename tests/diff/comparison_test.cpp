/*
 * Checks line comparisons against slower, independent reckonings of the best answer. The random
 * tests build a Comparison, let checked_cost confirm that the lines between changes match, and
 * hold the cost it returns against a least or minimal one. The tables go through compare() instead
 * and pin what cost does not settle: which of several equal scripts is chosen and which lines
 * count as equal. RandomTexts has a fixed seed, so an added draw alters the texts after it.
 */
#include "diff/comparison.h"

#include <algorithm>
#include <utility>

#include "diff/fixture.h"

namespace zeb {
namespace {

using ComparisonTest = EngineTest;

/// The number of changed lines, after checking that all others are equal.
int checked_cost(const Comparison& comparison) {
  int cost = 0;
  int x = 0;
  int y = 0;
  for (const Change& change : comparison.changes) {
    EXPECT_EQ(comparison.from.text({x, change.deleted.begin}),
              comparison.to.text({y, change.inserted.begin}));
    cost += change.deleted.size() + change.inserted.size();
    x = change.deleted.end;
    y = change.inserted.end;
  }
  // The stretch after the last change needs its own check; with no changes at all it covers both
  // texts whole.
  EXPECT_EQ(comparison.from.text({x, comparison.from.size()}),
            comparison.to.text({y, comparison.to.size()}));
  return cost;
}

// Fills a table row by row: shared[y] is the length of the longest common subsequence of the lines
// of `from` seen so far and the first `y` lines of `to`. For "ab" and "ba" it ends at 1, so the
// cost is 2 + 2 - 2 * 1 = 2. The extra element keeps back() valid when `to` is empty.
int least_cost(const Lines& from, const Lines& to) {
  std::vector<int> shared(to.size() + 1);
  for (int x = 0; x < from.size(); ++x) {
    // The diagonal value must come from the previous row, as shared[y] is already overwritten when
    // shared[y + 1] is filled.
    const std::vector<int> before = shared;
    for (int y = 0; y < to.size(); ++y) {
      shared[y + 1] = from[x] == to[y] ? before[y] + 1 : std::max(before[y + 1], shared[y]);
    }
  }
  return from.size() + to.size() - 2 * shared.back();
}

TEST_F(ComparisonTest, ChangesAreAlwaysRightAndMinimalOnRequest) {
  RandomTexts random;
  for (int round = 0; round < 1000; ++round) {
    const std::string from = random.perhaps_unfinished(random.text(40));
    const std::string to =
        random.perhaps_unfinished(round % 2 ? random.edited(from) : random.text(40));
    checked_cost(Comparison(from, to, {.horizon_lines = round % 3}));
    const Comparison minimal(from, to, {.search = {.minimal = true}});
    ASSERT_EQ(checked_cost(minimal), least_cost(minimal.from, minimal.to));
  }
}

/// The most matched lines and then the fewest runs of changes, as (matches, -runs), of any way
/// through the texts from `x` and `y` on; `in_change` if the step before changed a line.
std::pair<int, int> best_way(const Lines& from, const Lines& to, int x, int y, bool in_change) {
  std::pair<int, int> best = {-1, 0};
  if (x == from.size() && y == to.size()) return {0, 0};
  // A match is one candidate, not taken outright: from "xab" to "yacab", matching the first `a`
  // splits the changes into two runs, while passing over it gives one run with as many matches.
  if (x < from.size() && y < to.size() && from[x] == to[y]) {
    const auto [matches, runs] = best_way(from, to, x + 1, y + 1, false);
    best = {matches + 1, runs};
  }
  for (const auto& [next_x, next_y] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
    if (next_x > from.size() || next_y > to.size()) continue;
    const auto [matches, runs] = best_way(from, to, next_x, next_y, true);
    // A deletion next to an insertion extends the same run and costs nothing more.
    best = std::max(best, {matches, runs - (in_change ? 0 : 1)});
  }
  return best;
}

TEST_F(ComparisonTest, TheExactSearchMatchesMostLinesInTheFewestRuns) {
  RandomTexts random;
  for (int round = 0; round < 1000; ++round) {
    // best_way tries every path without remembering results, so these texts must stay very short.
    const std::string from = random.text(6);
    const std::string to = round % 2 ? random.edited(from) : random.text(6);
    // As the merge compares: sliding and joining runs afterwards keeps them as few.
    const Comparison exact(
        from, to,
        {.search = {.fewest_runs = true}, .horizon_lines = most_lines, .merge_runs = true});
    const int cost = checked_cost(exact);
    const auto [matches, runs] = best_way(exact.from, exact.to, 0, 0, false);
    ASSERT_EQ(cost, exact.from.size() + exact.to.size() - 2 * matches) << from << "--\n" << to;
    ASSERT_EQ(std::ssize(exact.changes), -runs) << from << "--\n" << to;
  }
}

TEST_F(ComparisonTest, ShortCutsOnCostlyTextsStayRight) {
  RandomTexts random;
  std::string from;
  std::string to;
  for (int piece = 0; piece < 300; ++piece) {
    const std::string shared = random.text(100);
    from += shared + random.text(20);
    to += shared + random.text(20);
  }
  for (int round = 0; round < 2; ++round) {
    // least_cost would take a step for each pair of lines, and `from` averages 18,000 lines, so
    // the minimal search is the yardstick. The shortcuts must stay below a quarter more.
    const int least = checked_cost(Comparison(from, to, {.search = {.minimal = true}}));
    EXPECT_LT(checked_cost(Comparison(from, to, {})), least * 5 / 4);
    EXPECT_LT(checked_cost(Comparison(from, to, {.search = {.heuristic = true}})), least * 5 / 4);
    to = random.text(3000);  // Now the texts are unrelated, and of unequal length.
  }
}

TEST_F(ComparisonTest, ChoosesAmongEquallyGoodScripts) {
  // With six underscores, matching one costs 15 changed lines against 17 for replacing everything,
  // yet the match is dropped unless `-d` asks for the minimum.
  const struct {
    const char* why;
    Arguments options;
    const char *from, *to, *commands;
  } cases[] = {
      {"a tie deletes first", {}, "ab", "ba", "1d0 2a2 "},
      {"a run slides down", {"--horizon-lines=9"}, "abc", "ababc", "2a3,4 "},
      {"but not away from the other text's run", {}, "xaab", "yabz", "1,2c1 4a4 "},
      {"runs join", {}, "xaay", "a", "1d0 3,4d1 "},
      {"also upwards", {}, "pxaab", "qpabr", "0a1 2,3d2 5a5 "},
      {"a common line amid new ones is no anchor", {}, "ABCD_EFGH", "s______t", "1,9c1,8 "},
      {"unless it is rare", {}, "ABCD_EFGH", "s_____t", "1,4c1 6,9c3,7 "},
      {"or near the edge", {}, "AB_CDEFGH", "s______t", "1,2c1 4,9c3,8 "},
      {"or the script must be minimal", {"-d"}, "ABCD_EFGH", "s______t", "1,4c1 6,9c3,8 "},
  };
  for (const auto& [why, options, from, to, commands] : cases) {
    const std::string script = compare(options, lines(from), lines(to));
    std::string found;
    for (const std::string_view line : split_lines(script)) {
      if (starts_with_digit(line)) found += concat(line, " ");
    }
    EXPECT_EQ(found, commands) << why;
  }
}

TEST_F(ComparisonTest, OptionsDecideWhichLinesAreEqual) {
  // An -I pattern hides a change when all its lines match: "#1" to "#2" vanishes, but not with `a`
  // added beside it.
  const struct {
    const char *option, *from, *to;
    bool same;
  } cases[] = {
      {"-a", "a", "a\n", false},
      {"-i", "a", "A\n", false},
      {"-i", "aB\n", "Ab\n", true},
      {"-i", "a b\n", "a  b\n", false},
      {"-b", "a \t b\n", "a b\n", true},
      {"-b", "a \r\n", "a", true},
      {"-b", "a b\n", "ab\n", false},
      {"-b", " a\n", "a\n", false},
      {"-w", " a b\n", "ab", true},
      {"-wi", "a B\n", "Ab\n", true},
      {"-B", "a\n", "\na\n\n", true},
      {"-B", "a\n", " \na\n", false},
      {"-I^#", "#1\na\n", "#2\na\n", true},
      {"-I^#", "#1\n", "#2\na\n", false},
      {"-I^$", "a\n", "a\n\n", true},
      {"-I^$", "a\n", "b\n", false},
      {"-qb", "a b\n", "a  b\n", true},
  };
  for (const auto& [option, from, to, same] : cases) {
    EXPECT_EQ(compare({option}, from, to).empty(), same) << option << " " << from << to;
  }
}

TEST_F(ComparisonTest, OnlyAnEarlyNulMakesATextBinary) {
  // The NUL is byte 8192, the last place where it makes the text binary; one more `x` in front
  // moves it past that.
  const std::string early = std::string(8191, 'x') + '\0';
  EXPECT_EQ(compare({}, "", early), "Binary files old and new differ\n");
  EXPECT_EQ(compare({}, early, early), "");
  EXPECT_THAT(compare({"-a"}, "", early), StartsWith("0a1\n"));
  EXPECT_THAT(compare({}, "", "x" + early), StartsWith("0a1\n"));
}

}  // namespace
}  // namespace zeb
