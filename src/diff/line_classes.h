// When two lines count as equal, and numbers that stand for lines while they are compared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diff/lines.h"

namespace zeb {

struct LineRules {
  bool ignore_case = false;           ///< -i.
  bool ignore_space_change = false;   ///< -b.
  bool ignore_all_space = false;      ///< -w.
  bool ignore_final_newline = false;  ///< For output that cannot show its absence.

  bool ignores_space() const { return ignore_space_change || ignore_all_space; }
  bool ignores_text() const { return ignore_case || ignores_space(); }
};

/// Applies the rules to lines.
class LineMatcher {
 public:
  explicit LineMatcher(const LineRules& rules) : rules_(rules) {}

  bool equal(std::string_view a, std::string_view b) { return key(a, first_) == key(b, second_); }

  /// The same for lines that are equal.
  std::size_t hash(std::string_view line) {
    return std::hash<std::string_view>{}(key(line, first_));
  }

 private:
  /// The line without what the rules ignore. It may lie in `room`.
  std::string_view key(std::string_view line, std::string& room) const;

  LineRules rules_;
  std::string first_;
  std::string second_;
};

/// The lines of a text that are being compared, counted from 0.
struct Excerpt {
  const Lines& lines;
  LineRange range;

  int size() const { return range.size(); }
  std::string_view operator[](int line) const { return lines[range.begin + line]; }
};

/// A line's class is the position of the first old line that equals it.
using LineClasses = std::vector<int>;

/// The class of a new line that equals no old one.
inline constexpr int no_class = -1;

struct ClassifiedLines {
  LineClasses from;
  LineClasses to;
};

ClassifiedLines classify_lines(const Excerpt& from, const Excerpt& to, LineMatcher& matcher);

}  // namespace zeb
