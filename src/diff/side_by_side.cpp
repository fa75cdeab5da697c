// The side-by-side style: the two texts in two columns, with a mark between lines that differ.
#include <algorithm>
#include <cstdint>

#include "diff/styles.h"

namespace zeb {
namespace {

/// Wide enough for a line of any length.
using Column = std::int64_t;

// A column already at a stop moves on to the next: with stops every 8 columns, 7 goes to 8 and 8
// to 16.
Column next_tab_stop(Column column) { return column + tab_width - column % tab_width; }

struct Geometry {
  Column half_width;
  Column mark_column;
  Column right_column;
};

Geometry geometry_for(const DiffOptions& options) {
  constexpr int gutter = 3;
  // The right column begins at a tab stop, so that the tabs in it keep their effect.
  const int step = options.expand_tabs ? 1 : tab_width;
  const int width = options.side_by_side.width;
  // Rounds to a multiple of `step` near the middle. For width 130 and tabs of 8, 141 / 16 * 8
  // gives 64, the halves are 61 wide and the mark stands in column 62. With expanded tabs the
  // right column is 67 and the halves are 63.
  const int offset = (width + step + gutter) / (2 * step) * step;
  // The narrower side sets the width of both halves. It is 0 where the row has no room for text.
  const int half_width = std::max(0, std::min(offset - gutter, width - offset));
  const int right_column = half_width > 0 ? offset : width;
  return {.half_width = half_width,
          .mark_column = (half_width + right_column - 1) / 2,
          .right_column = right_column};
}

/// Builds one line of output.
class Row {
 public:
  Row(Column half_width, bool expand_tabs) : half_width_(half_width), expand_tabs_(expand_tabs) {}

  const std::string& text() const { return text_; }

  // Uses tabs while they don't overshoot, then spaces: from column 5 to 18, with stops every 8, it
  // takes two tabs and two spaces.
  void tab_to(Column target) {
    while (!expand_tabs_ && next_tab_stop(column_) <= target) {
      text_ += '\t';
      column_ = next_tab_stop(column_);
    }
    pad_to(target);
    column_ = target;
  }

  void put_mark(char mark) {
    text_ += mark;
    ++column_;
  }

  /// As much of the line as fits into half of the row.
  void put_half_line(std::string_view line) {
    indent_ = wanted_ = column_;
    bound_ = indent_ + half_width_;
    for (const char c : without_newline(line)) {
      switch (c) {
        case '\t': put_tab(); break;
        case '\r': put_carriage_return(); break;
        case '\b': put_backspace(); break;
        default: put_character(c);
      }
    }
  }

 private:
  void pad_to(Column target) {
    for (; column_ < target; ++column_) text_ += ' ';
  }

  // Characters past the bound are dropped but still counted in `wanted_`, so that later backspaces
  // know how far back they must go. Unprintable ones take no column.
  void put_character(char c) {
    const bool fits = wanted_ < bound_;
    if (is_printable(c)) ++wanted_;
    if (!fits) return;
    text_ += c;
    if (is_printable(c)) column_ = wanted_;
  }

  // Stops are counted from the start of the half, as they would be in the line itself. Expanded
  // tabs are filled up to the bound, but a real tab that would reach it is left out whole, or it
  // would run into the gutter.
  void put_tab() {
    const bool nothing_cut = column_ == wanted_;
    wanted_ = indent_ + next_tab_stop(wanted_ - indent_);
    if (nothing_cut && expand_tabs_) {
      pad_to(std::min(wanted_, bound_));
    } else if (nothing_cut && wanted_ < bound_) {
      text_ += '\t';
      column_ = wanted_;
    }
  }

  // The cursor goes back to the start of the whole row, so the right half has to move to its
  // indent again. Text that follows has the full width once more.
  void put_carriage_return() {
    text_ += '\r';
    column_ = 0;
    tab_to(indent_);
    wanted_ = indent_;
  }

  void put_backspace() {
    // Backing up over characters that were cut prints nothing, and a backspace can't leave the
    // half.
    if (wanted_ == indent_ || --wanted_ >= bound_) return;
    // The output lags behind after a tab was left out. Say it stands at 8, the tab led to 16 and
    // the bound is 10: the seventh backspace leads to 9, which takes one space forward.
    if (column_ <= wanted_) return pad_to(wanted_);
    text_ += '\b';
    column_ = wanted_;
  }

  Column half_width_;
  bool expand_tabs_;
  std::string text_;
  Column column_ = 0;  // Where the output stands.
  Column wanted_ = 0;  // Where it would stand if the half line were not cut.
  Column indent_ = 0;
  Column bound_ = 0;
};

/// What stands between a pair of lines, after a lone old line and before a lone new one.
struct Marks {
  char pair;
  char left_only;
  char right_only;
};

class ColumnPrinter {
 public:
  ColumnPrinter(const Comparison& comparison, const Printer& printer)
      : comparison_(comparison), printer_(printer), geometry_(geometry_for(printer.options)) {}

  void print_common(LineRange from, LineRange to) const {
    const SideBySideOptions& options = printer_.options.side_by_side;
    if (options.suppress_common_lines || (from.empty() && to.empty())) return;
    announce('i', from, to);
    // With `left_column` the new side is made empty, so the old lines are printed alone and marked
    // `(`. The announcement above still counts both sides.
    print_rows(from, options.left_column ? LineRange{} : to,
               {.pair = ' ', .left_only = '(', .right_only = ')'});
  }

  void print_change(const Change& change) const {
    announce('c', change.deleted, change.inserted);
    print_rows(change.deleted, change.inserted, {.pair = '|', .left_only = '<', .right_only = '>'});
  }

 private:
  void announce(char kind, LineRange from, LineRange to) const {
    if (!printer_.options.side_by_side.merge_assist) return;
    printer_.out.print("%c%d,%d\n", kind, from.size(), to.size());
  }

  // Pairs lines in order until one side runs out, so 3 deleted and 1 inserted lines give one `|`
  // row and two `<` rows. The ranges are copies that are used up here.
  void print_rows(LineRange from, LineRange to, Marks marks) const {
    while (!from.empty() && !to.empty()) {
      print_row(comparison_.from[from.begin++], marks.pair, comparison_.to[to.begin++]);
    }
    while (!to.empty()) print_row("", marks.right_only, comparison_.to[to.begin++]);
    while (!from.empty()) print_row(comparison_.from[from.begin++], marks.left_only, "");
  }

  void print_row(std::string_view left, char mark, std::string_view right) const {
    const bool left_ends = left.ends_with('\n');
    const bool right_ends = right.ends_with('\n');
    // A slash or backslash shows that just one line of a changed pair has a newline, which the
    // columns could not show.
    if (mark == '|' && left_ends != right_ends) mark = left_ends ? '/' : '\\';

    Row row(geometry_.half_width, printer_.options.expand_tabs);
    row.put_half_line(left);
    if (mark != ' ') {
      row.tab_to(geometry_.mark_column);
      row.put_mark(mark);
    }
    // An empty right half gets no padding.
    if (!without_newline(right).empty()) {
      row.tab_to(geometry_.right_column);
      row.put_half_line(right);
    }
    printer_.out.write(row.text());
    // The newline is left out only if neither side has one, as in a last row from texts that both
    // lack it.
    if (left_ends || right_ends) printer_.out.write("\n");
  }

  const Comparison& comparison_;
  const Printer& printer_;
  Geometry geometry_;
};

}  // namespace

// This style shows common lines as well as changes, so it walks the whole texts.
void print_sdiff_script(const Comparison& comparison, const Printer& printer) {
  const ColumnPrinter columns(comparison, printer);
  walk_whole_texts(
      comparison, [&](LineRange from, LineRange to) { columns.print_common(from, to); },
      [&](const Change& change) { columns.print_change(change); });
}

}  // namespace zeb
