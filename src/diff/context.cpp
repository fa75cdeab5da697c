// The context and unified styles, which show changes that lie close together as one hunk.
#include <algorithm>
#include <array>
#include <ctime>
#include <span>

#include "diff/styles.h"

namespace zeb {
namespace {

/// Changes, and the lines of each text that are shown with them.
struct Hunk {
  // Holds at least one change, because find_hunk returns no fewer and with_context reads both the
  // first and the last.
  std::span<const Change> changes;
  LineRange from;
  LineRange to;
  std::string function = {};  ///< What follows in the hunk's first line.
};

/// The changes at the front that belong to one hunk.
std::span<const Change> find_hunk(std::span<const Change> changes, int context) {
  // The first change is taken without a test, so the result is not empty and the loop in
  // print_context_script moves on. The caller must pass at least one change.
  std::size_t count = 1;
  for (; count < changes.size(); ++count) {
    const Change& last = changes[count - 1];
    const Change& next = changes[count];
    // With a context of 3, two ordinary changes share a hunk when up to 6 unchanged lines lie
    // between them, since their contexts then touch or overlap; 7 lines split them. Beside an
    // ignorable change, 3 lines are enough to split.
    const int threshold = last.ignorable || next.ignorable ? context : 2 * context + 1;
    if (next.deleted.begin - last.deleted.end >= threshold) break;
  }
  return changes.first(count);
}

Hunk with_context(std::span<const Change> changes, const Comparison& comparison, int context) {
  const auto widen = [&](LineRange Change::*side, const Lines& lines) {
    // Lines count from 0 and the end is exclusive. A change that covers [1,2) in a text of 10
    // lines, with a context of 3, gives [0,5): the beginning would be -2 and is held at 0.
    return LineRange{std::max((changes.front().*side).begin - context, 0),
                     std::min((changes.back().*side).end + context, lines.size())};
  };
  return {.changes = changes,
          .from = widen(&Change::deleted, comparison.from),
          .to = widen(&Change::inserted, comparison.to)};
}

/// Finds the function that each hunk is in, and looks at no line twice.
class FunctionFinder {
 public:
  FunctionFinder(const Lines& lines, const std::vector<Regex>& patterns)
      : lines_(lines), patterns_(patterns) {}

  /// A blank and the beginning of the nearest function line above `limit`; empty if there is none.
  const std::string& find_function(int limit) {
    constexpr std::size_t longest = 40;
    if (patterns_.empty()) return found_;
    const int searched = std::exchange(searched_, limit);
    for (int line = limit - 1; line >= searched; --line) {
      if (!matches_any(patterns_, lines_[line])) continue;
      found_ = concat(" ", without_newline(lines_[line]).substr(0, longest));
      break;
    }
    return found_;
  }

 private:
  const Lines& lines_;
  const std::vector<Regex>& patterns_;
  int searched_ = 0;
  std::string found_;
};

/// One text's half of a context hunk. `flag` marks lines that nothing in the other text replaces.
void print_context_half(const Hunk& hunk, LineRange Change::*side, const Lines& lines,
                        LineRange shown, char flag, const Printer& printer) {
  // If the hunk's changes leave this text alone, its lines are omitted, and the range line that
  // the caller writes stands by itself.
  if (std::ranges::all_of(hunk.changes, &LineRange::empty, side)) return;
  int next = shown.begin;
  for (const Change& change : hunk.changes) {
    const bool replaces = !change.deleted.empty() && !change.inserted.empty();
    printer.print_flagged(' ', lines, {next, (change.*side).begin});
    printer.print_flagged(replaces ? '!' : flag, lines, change.*side);
    next = (change.*side).end;
  }
  printer.print_flagged(' ', lines, {next, shown.end});
}

void pr_context_hunk(const Hunk& hunk, const Comparison& comparison, const Printer& printer) {
  printer.out.write(
      concat("***************", hunk.function, "\n*** ", number_range(hunk.from), " ****\n"));
  print_context_half(hunk, &Change::deleted, comparison.from, hunk.from, '-', printer);
  printer.out.write(concat("--- ", number_range(hunk.to), " ----\n"));
  print_context_half(hunk, &Change::inserted, comparison.to, hunk.to, '+', printer);
}

std::string unified_range(LineRange range) {
  // The range [4,5) gives "5", [4,7) gives "5,3", and the empty [4,4) gives "4,0", which names the
  // line before the gap.
  if (range.size() == 1) return std::to_string(range.end);
  return format("%d,%d", range.empty() ? range.begin : range.begin + 1, range.size());
}

void pr_unidiff_hunk(const Hunk& hunk, const Comparison& comparison, const Printer& printer) {
  const bool tab = printer.options.initial_tab;
  const auto print_lines = [&](std::string_view margin, const Lines& lines, LineRange range) {
    for (int line = range.begin; line < range.end; ++line) printer.print_line(margin, lines[line]);
  };
  printer.out.write(concat("@@ -", unified_range(hunk.from), " +", unified_range(hunk.to), " @@",
                           hunk.function, "\n"));
  // An index into the first text. Common lines are printed from there, so where the comparison
  // ignores case or blanks, they appear as the first text has them.
  int next = hunk.from.begin;
  for (const Change& change : hunk.changes) {
    print_lines(tab ? "\t" : " ", comparison.from, {next, change.deleted.begin});
    print_lines(tab ? "-\t" : "-", comparison.from, change.deleted);
    print_lines(tab ? "+\t" : "+", comparison.to, change.inserted);
    next = change.deleted.end;
  }
  print_lines(tab ? "\t" : " ", comparison.from, {next, hunk.from.end});
}

std::string name_and_time(const DiffText& text) {
  std::array<char, 64> room{};
  // ctime_r returns null for a time that it cannot express. Otherwise its text ends with a
  // newline, which has to go because the header adds its own.
  const char* time = ::ctime_r(&text.modified, room.data());
  return concat(text.name, "\t", time ? without_newline(time) : "?");
}

}  // namespace

void print_context_header(const DiffText& from, const DiffText& to, const Printer& printer) {
  const bool unified = printer.options.style == OutputStyle::unified;
  const std::vector<std::string>& labels = printer.options.labels;
  // "--- " marks the first text in the unified style but the second in the context style. A single
  // label stands in for the first text's name and time, and the second text keeps its own.
  printer.out.write(
      concat(unified ? "--- " : "*** ", labels.empty() ? name_and_time(from) : labels[0], "\n",
             unified ? "+++ " : "--- ", labels.size() < 2 ? name_and_time(to) : labels[1], "\n"));
}

void print_context_script(const Comparison& comparison, const Printer& printer) {
  const int context = printer.options.compare.context;
  const auto print_hunk =
      printer.options.style == OutputStyle::unified ? pr_unidiff_hunk : pr_context_hunk;
  FunctionFinder functions(comparison.from, printer.options.function_lines);
  for (std::span<const Change> rest = comparison.changes; !rest.empty();) {
    Hunk hunk = with_context(find_hunk(rest, context), comparison, context);
    rest = rest.subspan(hunk.changes.size());
    // One ordinary change is enough to have the whole hunk printed, with its ignorable changes.
    if (std::ranges::all_of(hunk.changes, &Change::ignorable)) continue;
    // The search starts above the hunk's first context line, not above its first change, so a
    // function line within the context is not the one named.
    hunk.function = functions.find_function(hunk.from.begin);
    print_hunk(hunk, comparison, printer);
  }
}

}  // namespace zeb
