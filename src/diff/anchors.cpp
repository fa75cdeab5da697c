#include "diff/anchors.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace zeb {
namespace {

/// The indexes of a longest strictly rising run of `values`, in order.
std::vector<std::size_t> longest_rising(const std::vector<int>& values) {
  std::vector<std::size_t> tails;  // The index that ends the best run of each length.
  std::vector<std::size_t> before(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto place = std::ranges::lower_bound(tails, values[i], {},
                                                [&](std::size_t index) { return values[index]; });
    before[i] = place == tails.begin() ? i : *(place - 1);
    if (place == tails.end()) {
      tails.push_back(i);
    } else {
      *place = i;
    }
  }
  std::vector<std::size_t> run(tails.size());
  for (std::size_t length = tails.size(), i = tails.empty() ? 0 : tails.back(); length > 0;
       i = before[i]) {
    run[--length] = i;
  }
  return run;
}

/// Keeps the anchors whose places in `text` rise with the older ones.
void keep_rising(std::vector<AnchorPlaces>& anchors, std::size_t text) {
  std::vector<int> places;
  for (const AnchorPlaces& anchor : anchors) places.push_back(anchor[text]);
  std::vector<AnchorPlaces> kept;
  for (const std::size_t i : longest_rising(places)) kept.push_back(anchors[i]);
  anchors = std::move(kept);
}

}  // namespace

std::vector<AnchorPlaces> find_anchors(const std::array<const Lines*, 3>& texts) {
  struct Seen {
    std::array<int, 3> count = {};
    AnchorPlaces places = {};
  };
  std::unordered_map<std::string_view, Seen> seen;
  for (std::size_t text = 0; text < texts.size(); ++text) {
    for (int line = 0; line < texts[text]->size(); ++line) {
      Seen& entry = seen[(*texts[text])[line]];
      ++entry.count[text];
      entry.places[text] = line;
    }
  }
  std::vector<AnchorPlaces> anchors;
  for (const auto& [line, entry] : seen) {
    if (entry.count == std::array{1, 1, 1}) anchors.push_back(entry.places);
  }
  std::ranges::sort(anchors, {}, [](const AnchorPlaces& places) { return places[1]; });
  keep_rising(anchors, 0);
  keep_rising(anchors, 2);
  return anchors;
}

}  // namespace zeb
