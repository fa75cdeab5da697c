#include "diff/anchors.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace zeb {
namespace {

constexpr std::size_t older_text = 1;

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

/// How many lines the comparison of `text` with the older text matches, between the lines at
/// `after` and at `before` (neither included); nothing where it is not a largest matching that
/// `most_cells` allow to find.
std::optional<int> matches(const ThreeTexts& texts, std::size_t text, const AnchorPlaces& after,
                           const AnchorPlaces& before, double most_cells) {
  const Lines& older = *texts[older_text];
  const Lines& own = *texts[text];
  const LineRange older_part{after[older_text] + 1, before[older_text]};
  const LineRange own_part{after[text] + 1, before[text]};
  const std::string_view older_lines = older.text(older_part);
  if (older_lines == own.text(own_part)) return older_part.size();
  const FoundChanges found =
      search_changes(Lines(older_lines), Lines(own.text(own_part)), stretch_comparison(most_cells));
  if (found.fell_back) return std::nullopt;
  int matched = older_part.size();
  for (const Change& change : found.changes) matched -= change.deleted.size();
  return matched;
}

/// Whether cutting the comparisons at `anchor`, between the anchors `after` and `before`, loses
/// a match that one of them finds across it, or may: where the comparison across cannot be
/// made exactly, how much it would match is unknown.
bool loses_a_match(const ThreeTexts& texts, const AnchorPlaces& after, const AnchorPlaces& anchor,
                   const AnchorPlaces& before, double most_cells) {
  return std::ranges::any_of(std::array{std::size_t{0}, std::size_t{2}}, [&](std::size_t text) {
    const std::optional<int> across = matches(texts, text, after, before, most_cells);
    if (!across) return true;
    // Where a part cannot be compared exactly, the anchor goes too.
    const auto part = [&](const AnchorPlaces& from, const AnchorPlaces& to) {
      return matches(texts, text, from, to, most_cells).value_or(0);
    };
    return *across > part(after, anchor) + 1 + part(anchor, before);
  });
}

/// Drops the anchors that cut a comparison where it would match across them. An anchor is
/// checked again once a neighbour is gone, since its stretches then grow.
void keep_verified(const ThreeTexts& texts, std::vector<AnchorPlaces>& anchors, double most_cells) {
  const AnchorPlaces start = {-1, -1, -1};
  const AnchorPlaces end = {texts[0]->size(), texts[1]->size(), texts[2]->size()};
  std::vector<bool> unchecked(anchors.size(), true);
  for (bool dropped = true; dropped;) {
    dropped = false;
    std::vector<AnchorPlaces> kept;
    std::vector<bool> kept_unchecked;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
      const AnchorPlaces& before = i + 1 < anchors.size() ? anchors[i + 1] : end;
      if (unchecked[i] && loses_a_match(texts, kept.empty() ? start : kept.back(), anchors[i],
                                        before, most_cells)) {
        dropped = true;
        if (!kept.empty()) kept_unchecked.back() = true;
        if (i + 1 < anchors.size()) unchecked[i + 1] = true;
        continue;
      }
      kept.push_back(anchors[i]);
      kept_unchecked.push_back(false);
    }
    anchors = std::move(kept);
    unchecked = std::move(kept_unchecked);
  }
}

}  // namespace

CompareOptions stretch_comparison(double most_cells) {
  return {.search = {.fewest_runs = true, .fewest_runs_cells = most_cells},
          .horizon_lines = most_lines,
          .merge_runs = true};
}

std::vector<AnchorPlaces> find_unique_lines(const ThreeTexts& texts) {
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
  std::vector<AnchorPlaces> unique;
  for (const auto& [line, entry] : seen) {
    if (entry.count == std::array{1, 1, 1}) unique.push_back(entry.places);
  }
  std::ranges::sort(unique, {}, [](const AnchorPlaces& places) { return places[older_text]; });
  return unique;
}

Anchors find_anchors(const ThreeTexts& texts, const std::vector<AnchorPlaces>& unique,
                     double most_cells) {
  std::vector<AnchorPlaces> candidates = unique;
  keep_rising(candidates, 0);
  keep_rising(candidates, 2);
  Anchors anchors{.kept = candidates, .dropped = {}};
  keep_verified(texts, anchors.kept, most_cells);
  const auto by_older = [](const AnchorPlaces& places) { return places[older_text]; };
  std::ranges::set_difference(candidates, anchors.kept, std::back_inserter(anchors.dropped), {},
                              by_older, by_older);
  return anchors;
}

std::vector<bool> matched_lines(const std::vector<AnchorPlaces>& lines, std::size_t text,
                                const Changes& changes) {
  std::vector<bool> matched;
  auto next = changes.begin();
  int offset = 0;  // From an older line to the matching one of `text`, past the changes so far.
  for (const AnchorPlaces& line : lines) {
    const int older = line[older_text];
    for (; next != changes.end() && next->inserted.end <= older; ++next) {
      offset = next->deleted.end - next->inserted.end;
    }
    const bool changed = next != changes.end() && next->inserted.begin <= older;
    matched.push_back(!changed && older + offset == line[text]);
  }
  return matched;
}

}  // namespace zeb
