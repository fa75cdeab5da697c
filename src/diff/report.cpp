/*
 * Compares two texts in memory and prints the outcome in the chosen style. `diff_2_files` first
 * settles whether bytes or lines count. For lines it builds a comparison and flags the ignorable
 * changes, and these flags decide the result before any output begins. Scripts go straight to the
 * sink, while messages are queued under pagination until the report is destroyed.
 */
#include "diff/report.h"

#include <algorithm>

#include "diff/engine.h"
#include "diff/styles.h"

namespace zeb {
namespace {

// An empty range passes, so a pure insertion is judged by its new lines alone. Blank means a lone
// newline; a line of spaces is not blank.
bool all_ignorable(const Lines& lines, LineRange range, const DiffOptions& options) {
  for (int at = range.begin; at < range.end; ++at) {
    const bool blank = options.ignore_blank_lines && lines[at] == "\n";
    if (!blank && !matches_any(options.ignored_lines, lines[at])) return false;
  }
  return true;
}

void mark_ignorable(Comparison& comparison, const DiffOptions& options) {
  for (Change& change : comparison.changes) {
    change.ignorable = all_ignorable(comparison.from, change.deleted, options) &&
                       all_ignorable(comparison.to, change.inserted, options);
  }
}

// With no default case, a compiler can warn about a style that is missing here.
void print_script(const Comparison& comparison, const Printer& printer) {
  switch (printer.options.style) {
    case OutputStyle::normal: return print_normal_script(comparison, printer);
    case OutputStyle::context:
    case OutputStyle::unified: return print_context_script(comparison, printer);
    case OutputStyle::ed: return print_ed_script(comparison, printer);
    case OutputStyle::forward_ed: return pr_forward_ed_script(comparison, printer);
    case OutputStyle::rcs: return print_rcs_script(comparison, printer);
    case OutputStyle::ifdef: return print_ifdef_script(comparison, printer);
    case OutputStyle::side_by_side: return print_sdiff_script(comparison, printer);
  }
}

}  // namespace

int Report::diff_2_files(const DiffText& from, const DiffText& to, int depth) {
  if (compares_as_bytes(from.bytes, to.bytes)) {
    return from.bytes == to.bytes ? report_identical(from.name, to.name)
                                  : briefly_report(from.name, to.name);
  }
  Comparison comparison(from.bytes, to.bytes, options_.compare);
  mark_ignorable(comparison, options_);
  // This also holds when there are no changes at all.
  int result =
      std::ranges::all_of(comparison.changes, &Change::ignorable) ? diff_same : diff_different;
  if (options_.brief) {
    if (result == diff_different) briefly_report(from.name, to.name);
  } else if (result == diff_different || !options_.no_diff_means_no_output()) {
    begin_output(from, to, depth);
    print_script(comparison, Printer(out_, options_));
  }
  // Checked after printing, so the script is complete even though the result turns into trouble.
  // Each text gets its own message.
  for (const DiffText* text : {&from, &to}) {
    if (options_.compare.rules.ignore_final_newline && lacks_final_newline(text->bytes)) {
      result = trouble(concat("No newline at end of file ", text->name));
    }
  }
  // Texts that differ only in ignorable changes are reported as identical too.
  return result == diff_same ? report_identical(from.name, to.name) : result;
}

// One text that looks binary is enough. Treating everything as text overrides that look, but not
// the first condition, which also spares a look at the contents.
bool Report::compares_as_bytes(std::string_view from, std::string_view to) const {
  return options_.any_byte_decides() ||
         (!options_.always_text && (looks_binary(from) || looks_binary(to)));
}

int Report::briefly_report(const std::string& from, const std::string& to) {
  message(concat(options_.brief ? "Files " : "Binary files ", from, " and ", to, " differ"));
  return diff_different;
}

int Report::report_identical(const std::string& from, const std::string& to) {
  if (options_.report_identical) message(concat("Files ", from, " and ", to, " are identical"));
  return diff_same;
}

void Report::message(std::string_view line) {
  if (options_.paginate) {
    message_queue_ += concat(line, "\n");
  } else {
    // With `merge_assist` the leading space sets messages apart from the `i` and `c` lines that
    // announce rows.
    out_.write(concat(options_.side_by_side.merge_assist ? " " : "", line, "\n"));
  }
}

int Report::trouble(std::string_view text) const {
  diff_error(program_, text);
  return diff_trouble;
}

void Report::begin_output(const DiffText& from, const DiffText& to, int depth) {
  // Thrown only once there is something to print, so pairs without a script still pass under
  // pagination.
  if (options_.paginate) {
    throw EngineError{"This port does not support the --paginate option to diff."};
  }
  if (depth > 0) {
    // No space follows "diff", so `switch_string` has to bring its own.
    out_.write(concat("diff", options_.switch_string, " ", from.name, " ", to.name, "\n"));
  }
  if (options_.style == OutputStyle::context || options_.style == OutputStyle::unified) {
    print_context_header(from, to, Printer(out_, options_));
  }
}

}  // namespace zeb
