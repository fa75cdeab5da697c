// The differences between two texts, as values.
#pragma once

#include <vector>

#include "diff/line_classes.h"
#include "diff/lines.h"
#include "diff/search.h"

namespace zeb {

/// Old lines and the new lines that take their place. One of the ranges may be empty, and then
/// says where the other's lines would stand.
struct Change {
  LineRange deleted = {};
  LineRange inserted = {};
  bool ignorable = false;  ///< It holds only lines that -B or -I ask to ignore.
};

/// In the order of the texts, with at least one unchanged line between any two.
using Changes = std::vector<Change>;

struct CompareOptions {
  LineRules rules = {};
  SearchOptions search = {};
  int horizon_lines = 0;  ///< How much of the identical beginning and end is compared as well.
  int context = 0;        ///< How many unchanged lines will be shown around a change.
  /// Moves runs of changes to join the run before them wherever equal lines allow, as they are
  /// when the horizon equals the context, so that a line replaced in a run of equal lines stays
  /// one change.
  bool merge_runs = false;
};

Changes find_changes(const Lines& from, const Lines& to, const CompareOptions& options);

/// The changes, and whether the fewest runs of changes were asked for but cost more than the
/// search may spend, so that they are those of the fast search, which can read a change in a
/// longer way than it was made.
struct FoundChanges {
  Changes changes;
  bool fell_back = false;
};

FoundChanges search_changes(const Lines& from, const Lines& to, const CompareOptions& options);

/// Two borrowed texts, and what turns the first into the second.
struct Comparison {
  Comparison(std::string_view old_text, std::string_view new_text, const CompareOptions& options)
      : from(old_text), to(new_text), changes(find_changes(from, to, options)) {}

  Lines from;
  Lines to;
  Changes changes;
};

}  // namespace zeb
