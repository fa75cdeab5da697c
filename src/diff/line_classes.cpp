#include "diff/line_classes.h"

#include <bit>

#include "base/strings.h"

namespace zeb {
namespace {

/// Finds old lines by their text: a hash table with open addressing that is never more than two
/// thirds full. A slot holds a position plus one, and in the bits left over some of the line's
/// hash, so that other lines are passed without a look at their text.
class ClassTable {
 public:
  ClassTable(const Excerpt& old_lines, LineMatcher& matcher)
      : old_lines_(old_lines),
        matcher_(matcher),
        slots_(old_lines.size() + old_lines.size() / 2 + 1),
        position_mask_(std::bit_ceil(static_cast<std::uint32_t>(old_lines.size()) + 1) - 1) {}

  /// The class of `line`. If it has none yet, it gets `fresh`, which may be `no_class`.
  int classify(std::string_view line, int fresh) {
    const std::size_t hash = matcher_.hash(line);
    const std::uint32_t tag = static_cast<std::uint32_t>(hash) & ~position_mask_;
    std::size_t at = hash % slots_.size();
    while (const std::uint32_t slot = slots_[at]) {
      const int position = static_cast<int>(slot & position_mask_) - 1;
      if ((slot & ~position_mask_) == tag && matcher_.equal(old_lines_[position], line)) {
        return position;
      }
      if (++at == slots_.size()) at = 0;
    }
    if (fresh != no_class) slots_[at] = tag | static_cast<std::uint32_t>(fresh + 1);
    return fresh;
  }

 private:
  const Excerpt& old_lines_;
  LineMatcher& matcher_;
  std::vector<std::uint32_t> slots_;
  std::uint32_t position_mask_;
};

}  // namespace

std::string_view LineMatcher::key(std::string_view line, std::string& room) const {
  if (rules_.ignore_final_newline) line = without_newline(line);
  if (!rules_.ignores_text()) return line;
  room.clear();
  bool after_space = false;
  for (const char c : line) {
    if (rules_.ignores_space() && is_space(c)) {
      after_space = true;
      continue;
    }
    if (after_space && !rules_.ignore_all_space) room += ' ';
    after_space = false;
    room += rules_.ignore_case ? to_lower(c) : c;
  }
  return room;
}

ClassifiedLines classify_lines(const Excerpt& from, const Excerpt& to, LineMatcher& matcher) {
  ClassTable table(from, matcher);
  ClassifiedLines classes{.from = LineClasses(from.size()), .to = LineClasses(to.size())};
  for (int line = 0; line < from.size(); ++line) {
    classes.from[line] = table.classify(from[line], line);
  }
  // Most new lines carry on where the one before matched, and need no search.
  int expected = 0;
  for (int line = 0; line < to.size(); ++line) {
    if (expected < from.size() && from[expected] == to[line]) {
      classes.to[line] = classes.from[expected++];
    } else {
      classes.to[line] = table.classify(to[line], no_class);
      expected = classes.to[line] + 1;
    }
  }
  return classes;
}

}  // namespace zeb
