// The lines by which three texts can be cut into stretches that are compared apart.
#pragma once

#include <array>
#include <vector>

#include "diff/comparison.h"
#include "diff/lines.h"

namespace zeb {

/// Where each text holds one line.
using AnchorPlaces = std::array<int, 3>;

/// The three texts, mine, older and yours, in that order.
using ThreeTexts = std::array<const Lines*, 3>;

/// How each text is compared with the older one, stretch by stretch: with the fewest runs of
/// changes, where that takes no more than a little for each line, or `most_cells`.
CompareOptions stretch_comparison(double most_cells = 0);

/// Lines that each text holds exactly once, in the order of the older text.
std::vector<AnchorPlaces> find_unique_lines(const ThreeTexts& texts);

/// The lines at which the comparisons are cut, and the lines passed by for it.
struct Anchors {
  std::vector<AnchorPlaces> kept;
  std::vector<AnchorPlaces> dropped;  ///< In order in all three texts, as the kept ones are.
};

/// Of the `unique` lines, those kept in the same order in all three, as many as a longest such
/// chain found in two steps allows, less any at which cutting the comparison of mine or yours
/// with the older text loses a match that comparing the stretch across it finds: a line that a
/// side moved is none, for cut there, the lines that it passed over would seem deleted on one
/// side of it and inserted on the other, and could be taken for the other side's change. Every
/// comparison between two of the texts may match the rest, and a comparison that is cut at them
/// can place a change only between the same two. Where a comparison across a line cannot find
/// a largest matching within `most_cells`, the line is none either.
Anchors find_anchors(const ThreeTexts& texts, const std::vector<AnchorPlaces>& unique,
                     double most_cells);

/// Whether `changes`, which turn text `text` into the older one (their deleted lines are that
/// text's), leave each of `lines` (in the older order) alone and match it with its line of
/// `text`.
std::vector<bool> matched_lines(const std::vector<AnchorPlaces>& lines, std::size_t text,
                                const Changes& changes);

}  // namespace zeb
