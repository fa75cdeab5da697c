/*
 * Compares two texts by cutting off their identical ends, sorting the lines between into classes,
 * searching for the changed ones and turning those into ranges of line numbers. The search works
 * with flags, one for each line of either excerpt, and the flags are shifted among equal lines
 * before the ranges are built. Line numbers within the excerpts become those of the full texts
 * only in the last step, where the prefix is added back.
 */
#include "diff/comparison.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zeb {
namespace {

/// How many lines at either end of both texts are left out of the comparison.
struct IdenticalEnds {
  int prefix = 0;
  int suffix = 0;
};

IdenticalEnds find_identical_ends(const Lines& from, const Lines& to,
                                  const CompareOptions& options) {
  // Stricter than the comparison proper: of the rules, only the one about the final newline
  // applies here.
  LineMatcher exact({.ignore_final_newline = options.rules.ignore_final_newline});
  const int shorter = std::min(from.size(), to.size());
  int prefix = 0;
  while (prefix < shorter && exact.equal(from[prefix], to[prefix])) ++prefix;
  // Gives lines back to the comparison: 5 identical lines with a horizon of 2 leave a prefix of 3.
  prefix = std::max(0, prefix - options.horizon_lines);
  int suffix = 0;
  // Keeps the ends from overlapping. With 2 and 3 equal lines and no horizon, the prefix takes 2
  // and the suffix none, which leaves one new line.
  while (prefix + suffix < shorter &&
         exact.equal(from[from.size() - 1 - suffix], to[to.size() - 1 - suffix])) {
    ++suffix;
  }
  return {.prefix = prefix, .suffix = std::max(0, suffix - options.horizon_lines)};
}

void remove_lines(LineClasses& classes, const LineFlags& unwanted) {
  std::size_t kept = 0;
  for (int line = 0; line < unwanted.size(); ++line) {
    if (!unwanted[line]) classes[kept++] = classes[line];
  }
  classes.resize(kept);
}

/// Adds to the `changed` lines what the search `found` among the others.
void add_found_lines(LineFlags& changed, const LineFlags& found) {
  // `found` counts only the lines that were kept. With `changed` 0,1,0 and `found` 1,0 the result
  // is 1,1,0.
  int kept = 0;
  for (int line = 0; line < changed.size(); ++line) {
    if (!changed[line]) changed.set(line, found[kept++]);
  }
}

// Takes the classes by value, because it shortens them.
ChangedLines search_changed_lines(ClassifiedLines classes, const SearchOptions& options) {
  if (options.minimal) return compareseq(classes, options);
  ChangedLines changed = discard_confusing_lines(classes);
  remove_lines(classes.from, changed.from);
  remove_lines(classes.to, changed.to);
  const ChangedLines found = compareseq(classes, options);
  add_found_lines(changed.from, found.from);
  add_found_lines(changed.to, found.to);
  return changed;
}

/// The changed lines, and whether the fewest runs were asked for and could not be found.
std::pair<ChangedLines, bool> find_changed_lines(const ClassifiedLines& classes,
                                                 const SearchOptions& options) {
  ChangedLines changed = search_changed_lines(classes, options);
  if (!options.fewest_runs) return {std::move(changed), false};
  // The first result sets the bound, its number of changed lines, and is the answer if the second
  // search gives up.
  std::optional<ChangedLines> fewest =
      fewest_runs(classes, changed.from.count() + changed.to.count(), options.fewest_runs_cells);
  if (!fewest) return {std::move(changed), true};
  return {std::move(*fewest), false};
}

Changes build_script(const ChangedLines& changed, int prefix) {
  Changes changes;
  for (int x = 0, y = 0; x < changed.from.size() || y < changed.to.size(); ++x, ++y) {
    // Unchanged lines pair up one to one, so both indexes advance together.
    if (!changed.from[x] && !changed.to[y]) continue;
    const int first_x = std::exchange(x, changed.from.next_clear(x));
    const int first_y = std::exchange(y, changed.to.next_clear(y));
    // With a prefix of 3, flags 0,1,1,0 and 0,1,0 give deleted 4 to 6 and inserted 4 to 5, ends
    // excluded.
    changes.push_back(
        {.deleted = {prefix + first_x, prefix + x}, .inserted = {prefix + first_y, prefix + y}});
  }
  return changes;
}

}  // namespace

FoundChanges search_changes(const Lines& from, const Lines& to, const CompareOptions& options) {
  const auto [prefix, suffix] = find_identical_ends(from, to, options);
  const Excerpt old_lines{from, {prefix, from.size() - suffix}};
  const Excerpt new_lines{to, {prefix, to.size() - suffix}};
  LineMatcher matcher(options.rules);
  auto [changed, fell_back] =
      find_changed_lines(classify_lines(old_lines, new_lines, matcher), options.search);
  const bool merge_runs = options.merge_runs || options.horizon_lines == options.context;
  // Each side is shifted with the other's flags at hand, so both calls must precede
  // `build_script`.
  shift_boundaries(old_lines, changed.from, changed.to, matcher, merge_runs);
  shift_boundaries(new_lines, changed.to, changed.from, matcher, merge_runs);
  return {.changes = build_script(changed, prefix), .fell_back = fell_back};
}

Changes find_changes(const Lines& from, const Lines& to, const CompareOptions& options) {
  return search_changes(from, to, options).changes;
}

}  // namespace zeb
