// Comparing three texts, and the three ways to write the result.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/sink.h"
#include "diff/lines.h"

namespace zeb {

/// The parts that the three texts play, which index every `Three`: what turned `OLDER` into
/// `YOURS` is to be done to `MINE`.
enum Role : std::size_t { MINE, OLDER, YOURS };

template <typename T>
using Three = std::array<T, 3>;

/// A stretch over which the texts are not all the same.
struct diff3_block {
  /// Which text differs from the other two.
  enum class Kind { only_mine, only_older, only_yours, all };

  Kind kind = Kind::all;
  Three<LineRange> ranges = {};
};

struct ThreeWayOptions {
  /// For an ed script, a last line is taken to have its newline.
  bool supply_newlines = false;
  /// How many cells the exact comparison of a side may fill for a stretch that both sides
  /// changed (some 4 MB), beyond what any comparison may. Where that is not enough, the stretch
  /// is a conflict.
  double contested_cells = 1 << 22;
};

/// Three borrowed texts and where they differ.
struct ThreeWayComparison {
  Three<Lines> texts;
  std::vector<diff3_block> blocks = {};
  int supplied_newlines = 0;  ///< How often a changed line was taken to have one.

  std::string_view text(const diff3_block& block, Role role) const {
    return texts[role].text(block.ranges[role]);
  }
};

ThreeWayComparison make_3way_diff(const Three<std::string_view>& texts,
                                  const ThreeWayOptions& options = {});

/// Which blocks an ed script or a merge takes up, and how.
struct MergeOptions {
  bool flagging = false;      ///< Where all three differ, both versions stand between markers.
  bool show_2nd = false;      ///< So does the older text, also where only it differs.
  bool simple_only = false;   ///< Nothing where all three differ.
  bool overlap_only = false;  ///< Nothing where only yours differs.
  Three<std::string> labels = {};
};

/// Lists every block, with `margin` before each line of text.
void output_diff3(const ThreeWayComparison& comparison, std::string_view margin, Sink& out);

/// The ed commands that merge into `MINE`, and their result. Both return whether there is a
/// conflict.
bool output_diff3_edscript(const ThreeWayComparison& comparison, const MergeOptions& options,
                           Sink& out);
bool output_diff3_merge(const ThreeWayComparison& comparison, const MergeOptions& options,
                        Sink& out);

}  // namespace zeb
