// Setting lines aside before the search, which keeps it near linear on texts that differ much.
#include <algorithm>
#include <limits>
#include <span>

#include "diff/search.h"

namespace zeb {
namespace {

enum class Mark : std::uint8_t {
  kept,
  unmatched,  ///< The other text has no such line.
  common,     ///< The other text has many. It is discarded only amid unmatched lines.
};

std::vector<Mark> mark_lines(const LineClasses& lines, const LineClasses& other,
                             std::size_t class_count) {
  using Count = std::uint16_t;
  static_assert(5 * rough_square_root(most_lines / 64) < std::numeric_limits<Count>::max());
  const int many = 5 * rough_square_root(lines.size() / 64);

  std::vector<Count> counts(class_count);
  for (const int line_class : other) {
    if (line_class != no_class && counts[line_class] <= many) ++counts[line_class];
  }
  std::vector<Mark> marks(lines.size());
  std::ranges::transform(lines, marks.begin(), [&](int line_class) {
    if (line_class == no_class || counts[line_class] == 0) return Mark::unmatched;
    return counts[line_class] > many ? Mark::common : Mark::kept;
  });
  return marks;
}

void keep_common_lines(std::span<Mark> marks) {
  std::ranges::replace(marks, Mark::common, Mark::kept);
}

void keep_long_common_stretches(std::span<Mark> run) {
  const int long_enough = rough_square_root(run.size() / 4) + 1;
  for (auto at = run.begin(); at != run.end();) {
    const auto begin = std::find(at, run.end(), Mark::common);
    at = std::find(begin, run.end(), Mark::unmatched);
    if (at - begin >= long_enough) keep_common_lines({begin, at});
  }
}

/// Keeps the common lines that come before the run has plainly begun.
template <typename Iterator>
void keep_common_lines_at_edge(Iterator edge, Iterator end) {
  int in_a_row = 0;
  for (auto at = edge; at != end && in_a_row < 3; ++at) {
    if (*at != Mark::unmatched) {
      *at = Mark::kept;
      in_a_row = 0;
    } else if (at - edge >= 8) {
      return;
    } else {
      ++in_a_row;
    }
  }
}

/// A run begins and ends with an unmatched line, and holds no kept one.
void settle_run(std::span<Mark> run) {
  if (std::ranges::count(run, Mark::common) * 4 > std::ssize(run)) return keep_common_lines(run);
  keep_long_common_stretches(run);
  keep_common_lines_at_edge(run.begin(), run.end());
  keep_common_lines_at_edge(run.rbegin(), run.rend());
}

LineFlags discard(const LineClasses& lines, const LineClasses& other, std::size_t class_count) {
  std::vector<Mark> marks = mark_lines(lines, other, class_count);
  for (auto at = marks.begin(); at != marks.end();) {
    const auto begin = std::find(at, marks.end(), Mark::unmatched);
    keep_common_lines({at, begin});
    at = std::find(begin, marks.end(), Mark::kept);
    while (at != begin && at[-1] == Mark::common) --at;
    settle_run({begin, at});
  }
  LineFlags discarded(marks.size());
  for (int line = 0; line < discarded.size(); ++line) {
    discarded.set(line, marks[line] != Mark::kept);
  }
  return discarded;
}

}  // namespace

ChangedLines discard_confusing_lines(const ClassifiedLines& classes) {
  const std::size_t class_count = classes.from.size();
  return {.from = discard(classes.from, classes.to, class_count),
          .to = discard(classes.to, classes.from, class_count)};
}

}  // namespace zeb
