// The settings of a two-way comparison, and the command line that gives them.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/regex.h"
#include "base/strings.h"
#include "diff/comparison.h"

namespace zeb {

enum class OutputStyle { normal, context, unified, ed, forward_ed, rcs, ifdef, side_by_side };

/// How the if-then-else style prints each kind of group, and each kind of line in it.
struct IfdefFormats {
  std::string old_group = {};
  std::string new_group = {};
  std::string unchanged_group = {};
  std::string changed_group = {};
  std::string old_line = {};
  std::string new_line = {};
  std::string unchanged_line = {};
};

struct SideBySideOptions {
  int width = 130;                     ///< -W.
  bool left_column = false;            ///< Common lines are shown on the left only.
  bool suppress_common_lines = false;  ///< They are not shown at all.
  bool merge_assist = false;           ///< Each group begins with its kind and its sizes.
};

struct DirectoryOptions {
  bool recursive = false;                  ///< -r.
  bool absent_old_is_empty = false;        ///< -N or -P.
  bool absent_new_is_empty = false;        ///< -N.
  std::string starting_file = {};          ///< -S.
  std::vector<std::string> excluded = {};  ///< The patterns of -x and -X.
};

struct DiffOptions {
  OutputStyle style = OutputStyle::normal;
  CompareOptions compare = {};
  bool always_text = false;                ///< -a.
  bool ignore_blank_lines = false;         ///< -B.
  std::vector<Regex> ignored_lines = {};   ///< -I.
  std::vector<Regex> function_lines = {};  ///< -F and -p.
  std::vector<std::string> labels = {};    ///< -L: for the old text, then for the new.
  bool brief = false;                      ///< -q.
  bool report_identical = false;           ///< -s.
  bool expand_tabs = false;                ///< -t.
  bool initial_tab = false;                ///< -T.
  bool paginate = false;                   ///< -l.
  IfdefFormats formats = {};
  SideBySideOptions side_by_side = {};
  DirectoryOptions directories = {};
  std::string switch_string = {};  ///< The options as they were given, each after a blank.

  /// Whether only the bytes need comparing, not the lines.
  bool any_byte_decides() const {
    return brief && !compare.rules.ignores_text() && !ignore_blank_lines && ignored_lines.empty();
  }

  /// Whether the style prints nothing for equal texts.
  bool no_diff_means_no_output() const;
};

inline bool matches_any(const std::vector<Regex>& patterns, std::string_view line) {
  return std::ranges::any_of(patterns, [&](const Regex& regex) { return regex.matches(line); });
}

struct DiffCommandLine {
  DiffOptions options;
  Arguments operands;
};

/// Nothing after -v or --help, which leave nothing to do. Throws `EngineError`.
std::optional<DiffCommandLine> parse_diff_options(const Arguments& words);

}  // namespace zeb
