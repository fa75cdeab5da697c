// The steps that decide which lines have changed: discarding, searching and sliding.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "diff/line_classes.h"

namespace zeb {

/// A flag for each line. The places just before the first line and after the last can be read
/// too, and are never set, so a walk over set flags needs no other bound.
class LineFlags {
 public:
  explicit LineFlags(std::size_t lines) : flags_(lines + 2) {}

  int size() const { return static_cast<int>(flags_.size()) - 2; }
  int count() const { return static_cast<int>(std::ranges::count(flags_, 1)); }
  bool operator[](int line) const { return flags_[line + 1] != 0; }
  void set(int line, bool value = true) { flags_[line + 1] = value ? 1 : 0; }

  /// The first line from `line` on whose flag is not set; it may be `size()`.
  int next_clear(int line) const {
    while ((*this)[line]) ++line;
    return line;
  }

  /// The last line before `line` whose flag is not set; it may be -1.
  int previous_clear(int line) const {
    while ((*this)[--line]) {
    }
    return line;
  }

 private:
  std::vector<std::uint8_t> flags_;
};

/// The old lines that are deleted, and the new lines that are inserted.
struct ChangedLines {
  LineFlags from;
  LineFlags to;
};

/// The largest power of two whose square is at most `number`, and at least 1.
constexpr int rough_square_root(std::size_t number) {
  return 1 << (std::bit_width(number | 1) - 1) / 2;
}

/// The lines to count as changed without a search: those that match nothing, and among them those
/// that match so much that they would only mislead it.
ChangedLines discard_confusing_lines(const ClassifiedLines& classes);

struct SearchOptions {
  bool minimal = false;    ///< -d: find the fewest changes, whatever it costs.
  bool heuristic = false;  ///< -H: settle early for a path that makes good progress.
  /// Then, where it costs little (see `fewest_runs`), a largest matching with the fewest runs
  /// of changes is found instead.
  bool fewest_runs = false;
  /// How many cells of its table that may take, beyond the little it may take for each line.
  double fewest_runs_cells = 0;
};

/// A small set of lines without which the two sequences are equal.
ChangedLines compareseq(const ClassifiedLines& classes, const SearchOptions& options);

/// A largest matching of the two sequences that has, of all such, the fewest runs of changes,
/// where another way through them is known that deletes and inserts `most_changes` lines in all.
/// Its cost, in time and in bytes, grows with the lengths times `most_changes`; nothing where
/// that is more than a little for each line and more than `most_cells`.
std::optional<ChangedLines> fewest_runs(const ClassifiedLines& classes, int most_changes,
                                        double most_cells = 0);

/// Moves each run of `changed` lines as far down as equal lines allow, or to where it meets a run
/// of the `other` text. With `merge_runs` it also moves up, to join the run before it.
void shift_boundaries(const Excerpt& lines, LineFlags& changed, const LineFlags& other,
                      LineMatcher& matcher, bool merge_runs);

}  // namespace zeb
