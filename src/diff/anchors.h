// The lines by which three texts can be cut into stretches that are compared apart.
#pragma once

#include <array>
#include <vector>

#include "diff/lines.h"

namespace zeb {

/// Where each text holds one anchor line.
using AnchorPlaces = std::array<int, 3>;

/// Lines that each text holds exactly once, kept in the same order in all three; as many as a
/// longest such chain found in two steps allows. Every comparison between two of the texts may
/// match them, and a comparison that is cut at them can place a change only between the same two.
std::vector<AnchorPlaces> find_anchors(const std::array<const Lines*, 3>& texts);

}  // namespace zeb
