// An exact search for a best way through the edit graph, by dynamic programming: first the most
// matched lines, then the fewest runs of changes. The fast search promises neither, and where
// lines repeat, two matchings of the same size can read as different edits.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "diff/search.h"

namespace zeb {
namespace {

/// The ways on from a cell of the graph.
enum Step : std::uint8_t { match, delete_old, insert_new };

/// A cell's two choices, made ahead of time: the step to take from it when the step before was a
/// match (or there was none), in the low bits, and when it was a change, in the next two. Only
/// the first can open a new run.
using Choice = std::uint8_t;
constexpr int in_change_shift = 2;

/// What the rest of the way from a cell is worth: a matched line counts for more than any
/// number of runs.
using Worth = std::int64_t;
constexpr Worth unreachable = std::numeric_limits<Worth>::min() / 2;

struct Worths {
  Worth after_match = unreachable;
  Worth in_change = unreachable;
};

/// The diagonals from `lowest` to `highest` (old line less new line) of the graph of `rows` old
/// lines and `columns` new ones. Every way that deletes and inserts at most so many lines in
/// all as the band was made for lies in it.
class Band {
 public:
  Band(int rows, int columns, int most_changes)
      : rows_(rows),
        columns_(columns),
        lowest_(std::min(0, rows - columns) - spare(rows, columns, most_changes)),
        highest_(std::max(0, rows - columns) + spare(rows, columns, most_changes)) {}

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int first_column(int row) const { return std::max(0, row - highest_); }
  int last_column(int row) const { return std::min(columns_, row - lowest_); }

  /// How many cells it holds, counted in floating point, where they cannot overflow.
  double cells() const {
    double count = 0;
    for (int row = 0; row <= rows_; ++row) count += last_column(row) - first_column(row) + 1;
    return count;
  }

 private:
  /// How far a way may stray beyond the diagonals of the two corners: each step off them and
  /// back again deletes one line and inserts one.
  static int spare(int rows, int columns, int most_changes) {
    return std::max(0, most_changes - std::abs(rows - columns)) / 2;
  }

  int rows_;
  int columns_;
  int lowest_;
  int highest_;
};

class Table {
 public:
  /// Fills in the choices for the cells of `band`, whose old lines begin at `from` and new ones
  /// at `to`.
  Table(const int* from, const int* to, const Band& band)
      : from_(from), to_(to), band_(band), match_worth_(band.rows() + band.columns() + 1) {
    starts_.reserve(band.rows() + 2);
    std::size_t start = 0;
    for (int row = 0; row <= band.rows(); ++row) {
      starts_.push_back(start);
      start += band.last_column(row) - band.first_column(row) + 1;
    }
    choices_.resize(start);
    fill();
  }

  /// Marks the lines that the best way deletes and inserts, each set off by `first`.
  void mark(ChangedLines& changed, int first) const {
    bool after_match = true;
    for (int x = 0, y = 0; x < band_.rows() || y < band_.columns();) {
      const Choice choice = choices_[cell(x, y)];
      const auto step = static_cast<Step>((after_match ? choice : choice >> in_change_shift) & 3);
      after_match = step == match;
      if (step != insert_new) ++x;
      if (step != delete_old) ++y;
      if (step == delete_old) changed.from.set(first + x - 1);
      if (step == insert_new) changed.to.set(first + y - 1);
    }
  }

 private:
  std::size_t cell(int x, int y) const { return starts_[x] + (y - band_.first_column(x)); }

  /// From the last cell back, so that each cell's ways on are known when it is reached. Two rows
  /// of worth suffice: the one being filled and the one below it.
  void fill() {
    std::vector<Worths> below(band_.columns() + 1);
    std::vector<Worths> row(band_.columns() + 1);
    for (int x = band_.rows(); x >= 0; --x) {
      // A row's band begins and ends no later than the next one's.
      const int first = band_.first_column(x);
      const int last = band_.last_column(x);
      const int first_below = x < band_.rows() ? band_.first_column(x + 1) : last + 1;
      Choice* choice = &choices_[starts_[x] + (last - first)];
      for (int y = last; y >= first; --y, --choice) {
        if (x == band_.rows() && y == band_.columns()) {
          row[y] = {0, 0};
          continue;
        }
        row[y] = fill_cell(x, y, y >= first_below, y < last, below, row, *choice);
      }
      std::swap(row, below);
    }
  }

  /// The worth of the cell at `x` and `y`, and its choices, from those of the cells after it.
  /// Written without branches on the texts, which a processor cannot foresee.
  Worths fill_cell(int x, int y, bool may_delete, bool may_insert, const std::vector<Worths>& below,
                   const std::vector<Worths>& row, Choice& choice) const {
    const bool may_match = x < band_.rows() && y < band_.columns() && from_[x] == to_[y];
    const Worth matching = may_match ? below[y + 1].after_match + match_worth_ : unreachable;
    // The better of deleting and inserting, as a part of a run of changes already open.
    const Worth deleting = may_delete ? below[y].in_change : unreachable;
    const Worth inserting = may_insert ? row[y + 1].in_change : unreachable;
    const bool inserts = inserting > deleting;
    const Worth changing = inserts ? inserting : deleting;
    const Step change = inserts ? insert_new : delete_old;
    // After a match, a change opens a run, which costs one.
    const bool matches_in_change = matching >= changing;
    const bool matches_after_match = matching >= changing - 1;
    choice = static_cast<Choice>((matches_after_match ? match : change) |
                                 (matches_in_change ? match : change) << in_change_shift);
    return {.after_match = matches_after_match ? matching : changing - 1,
            .in_change = matches_in_change ? matching : changing};
  }

  const int* from_;
  const int* to_;
  Band band_;
  Worth match_worth_;
  std::vector<std::size_t> starts_;  // Where each row's choices begin.
  std::vector<Choice> choices_;
};

}  // namespace

std::optional<ChangedLines> fewest_runs(const ClassifiedLines& classes, int most_changes,
                                        double most_cells) {
  const int rows = static_cast<int>(classes.from.size());
  const int columns = static_cast<int>(classes.to.size());
  // Equal ends are matched: some best way matches them, and they need no cells.
  int first = 0;
  while (first < rows && first < columns && classes.from[first] == classes.to[first]) ++first;
  int last = 0;
  while (first + last < rows && first + last < columns &&
         classes.from[rows - 1 - last] == classes.to[columns - 1 - last]) {
    ++last;
  }
  const Band band(rows - first - last, columns - first - last, most_changes);
  // Cheap beside the search for a short text, and never more than a little per line.
  constexpr double least_cells = 1 << 14;
  constexpr int cells_per_line = 64;
  if (band.cells() >
      std::max({least_cells, static_cast<double>(cells_per_line) * (rows + columns), most_cells})) {
    return std::nullopt;
  }
  ChangedLines changed{.from = LineFlags(rows), .to = LineFlags(columns)};
  Table(classes.from.data() + first, classes.to.data() + first, band).mark(changed, first);
  return changed;
}

}  // namespace zeb
