// The output styles of a two-way comparison. Each leaves out the changes that are ignorable.
#pragma once

#include <functional>
#include <string_view>

#include "base/sink.h"
#include "diff/comparison.h"
#include "diff/diff.h"
#include "diff/diff_options.h"

namespace zeb {

/// What follows a last line that lacks its newline, once that has been supplied.
inline constexpr std::string_view missing_newline_note = "\\ No newline at end of file\n";

inline constexpr int tab_width = 8;

/// Whether a character takes up a column.
constexpr bool is_printable(char c) { return c >= ' ' && c <= '~'; }

/// The first and last line number, or only the last if the range has no more than one line.
/// For an empty range that is the line before it.
std::string number_range(LineRange range, char separator = ',');

/// Where a style prints, and how it prints the lines of the texts.
class Printer {
 public:
  Printer(Sink& sink, const DiffOptions& settings) : out(sink), options(settings) {}

  /// The text, with its tabs expanded under -t. There `margin` follows each carriage return too.
  void print_text(std::string_view text, std::string_view margin = {}) const;

  /// A line after its `margin`, and the note if it lacks its newline.
  void print_line(std::string_view margin, std::string_view line) const;

  /// The same for several lines, whose margin is the flag and a blank, or a tab under -T.
  void print_flagged(char flag, const Lines& lines, LineRange range) const;

  Sink& out;
  const DiffOptions& options;
};

/// Calls `changed` for each change that is not ignorable, and `common` for the lines of both texts
/// before, between and after those. An ignorable change can make the two ranges unequal.
void walk_whole_texts(const Comparison& comparison,
                      const std::function<void(LineRange from, LineRange to)>& common,
                      const std::function<void(const Change&)>& changed);

void print_normal_script(const Comparison& comparison, const Printer& printer);
void print_ed_script(const Comparison& comparison, const Printer& printer);
void pr_forward_ed_script(const Comparison& comparison, const Printer& printer);
void print_rcs_script(const Comparison& comparison, const Printer& printer);

/// These two serve the context and the unified style.
void print_context_header(const DiffText& from, const DiffText& to, const Printer& printer);
void print_context_script(const Comparison& comparison, const Printer& printer);

void print_ifdef_script(const Comparison& comparison, const Printer& printer);
void print_sdiff_script(const Comparison& comparison, const Printer& printer);

}  // namespace zeb
