#include "diff/three_way.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "diff/anchors.h"
#include "diff/comparison.h"

namespace zeb {
namespace {

using Kind = diff3_block::Kind;

/// The changes from one text to the older one, consumed from the front.
class Thread {
 public:
  explicit Thread(const Changes& changes) : rest_(changes) {}

  bool empty() const { return rest_.empty(); }

  /// Where the next change begins in the older text; beyond every line if there is none.
  int next_older_line() const { return empty() ? most_lines + 1 : rest_.front().inserted.begin; }

  /// The line of this text that matches an older one between the consumed changes and the rest.
  int own_line(int older_line) const { return older_line + offset_; }

  /// Consumes the next change if it overlaps or touches the `older` lines, and adds its own.
  bool absorb(LineRange& older) {
    if (next_older_line() > older.end) return false;
    const Change& change = rest_.front();
    older.end = std::max(older.end, change.inserted.end);
    offset_ = change.deleted.end - change.inserted.end;
    rest_ = rest_.subspan(1);
    return true;
  }

 private:
  std::span<const Change> rest_;
  int offset_ = 0;
};

/// Makes blocks from the changes of mine and of yours against the older text. A change that
/// only one side made shows in that side's changes alone, so it cannot be taken for the other's.
class BlockMaker {
 public:
  BlockMaker(const Changes& mine, const Changes& yours, bool supply_newlines)
      : mine_(mine), yours_(yours), supply_newlines_(supply_newlines) {}

  bool done() const { return mine_.empty() && yours_.empty(); }

  diff3_block next_block(const ThreeWayComparison& comparison) {
    diff3_block block;
    LineRange& older = block.ranges[OLDER];
    older.begin = older.end = std::min(mine_.next_older_line(), yours_.next_older_line());
    block.ranges[MINE].begin = mine_.own_line(older.begin);
    block.ranges[YOURS].begin = yours_.own_line(older.begin);
    bool mine_differs = false;
    bool yours_differs = false;
    for (;;) {
      if (mine_.absorb(older)) {
        mine_differs = true;
      } else if (yours_.absorb(older)) {
        yours_differs = true;
      } else {
        break;
      }
    }
    block.ranges[MINE].end = mine_.own_line(older.end);
    block.ranges[YOURS].end = yours_.own_line(older.end);

    if (mine_differs != yours_differs) {
      block.kind = mine_differs ? Kind::only_mine : Kind::only_yours;
    } else if (agree(comparison, block)) {
      block.kind = Kind::only_older;
    }
    return block;
  }

 private:
  bool agree(const ThreeWayComparison& comparison, const diff3_block& block) const {
    LineMatcher matcher({.ignore_final_newline = supply_newlines_});
    return block.ranges[MINE].size() == block.ranges[YOURS].size() &&
           matcher.equal(comparison.text(block, MINE), comparison.text(block, YOURS));
  }

  Thread mine_;
  Thread yours_;
  bool supply_newlines_;
};

/// The last of the blocks from `first` on over which mine and yours read alike, if there is one.
/// Both ends of the stretch must lie at block ends, where the three texts are aligned.
std::optional<std::size_t> agreeing_end(const ThreeWayComparison& comparison, std::size_t first) {
  const Lines& mine = comparison.texts[MINE];
  const Lines& yours = comparison.texts[YOURS];
  const std::vector<diff3_block>& blocks = comparison.blocks;
  const int mine_start = blocks[first].ranges[MINE].begin;
  const int yours_start = blocks[first].ranges[YOURS].begin;
  int alike = 0;  // How many lines from the starts are equal.
  for (std::size_t last = first; last < blocks.size(); ++last) {
    const int mine_size = blocks[last].ranges[MINE].end - mine_start;
    const int yours_size = blocks[last].ranges[YOURS].end - yours_start;
    while (alike < std::min(mine_size, yours_size) &&
           mine[mine_start + alike] == yours[yours_start + alike]) {
      ++alike;
    }
    // The stretches only grow, so once they part they never agree again.
    if (alike < std::min(mine_size, yours_size)) return std::nullopt;
    if (mine_size == yours_size) return last;
  }
  return std::nullopt;
}

/// Where both sides made the same change, their comparisons with the older text can still place
/// it differently, in a run of equal lines for instance, and the merge would make it twice. Blocks
/// over which mine and yours read exactly alike become one in which only the older text differs.
std::vector<diff3_block> join_agreeing_blocks(const ThreeWayComparison& comparison) {
  const std::vector<diff3_block>& blocks = comparison.blocks;
  std::vector<diff3_block> joined;
  for (std::size_t first = 0; first < blocks.size(); ++first) {
    joined.push_back(blocks[first]);
    if (blocks[first].kind == Kind::only_older) continue;
    const auto last = agreeing_end(comparison, first);
    if (!last) continue;
    diff3_block& block = joined.back();
    block.kind = Kind::only_older;
    for (const Role role : {MINE, OLDER, YOURS}) {
      block.ranges[role].end = blocks[*last].ranges[role].end;
    }
    first = *last;
  }
  return joined;
}

bool is_one_sided(const diff3_block& block) {
  return block.kind == Kind::only_mine || block.kind == Kind::only_yours;
}

Role side_of(const diff3_block& block) { return block.kind == Kind::only_mine ? MINE : YOURS; }

/// Whether the lines that `insertion` adds, moved over the older lines between it and `change`
/// (as far as each step inserts the same text), become an end of what `change` makes: both sides
/// then inserted them, and the other side changed more besides.
bool holds_insertion(const ThreeWayComparison& comparison, const diff3_block& change,
                     const diff3_block& insertion) {
  const Lines& older = comparison.texts[OLDER];
  const Lines& added = comparison.texts[side_of(insertion)];
  const Lines& made = comparison.texts[side_of(change)];
  const LineRange adding = insertion.ranges[side_of(insertion)];
  const LineRange making = change.ranges[side_of(change)];
  const int count = adding.size();
  if (count == 0 || count > making.size()) return false;
  // Moved back over a line, the inserted lines end with another, and the last goes to the front;
  // moved on, the first goes to the back. Line `i` of them as they stand is
  // `added[adding.begin + (first + i) % count]`.
  const bool back = insertion.ranges[OLDER].begin >= change.ranges[OLDER].end;
  const int step = back ? -1 : 1;
  const int stop = back ? change.ranges[OLDER].end - 1 : change.ranges[OLDER].begin;
  int first = 0;
  const auto moved = [&](int i) { return added[adding.begin + (first + i) % count]; };
  for (int line = back ? insertion.ranges[OLDER].begin - 1 : insertion.ranges[OLDER].end;
       line != stop; line += step) {
    if (moved(back ? count - 1 : 0) != older[line]) return false;
    first = (first + count + step) % count;
  }
  const int from = back ? making.end - count : making.begin;
  for (int i = 0; i < count; ++i) {
    if (moved(i) != made[from + i]) return false;
  }
  return true;
}

Role other_side(Role side) { return side == MINE ? YOURS : MINE; }

/// The `count` lines of `role` just before `range` (`before`), or just after it; none where the
/// text has too few.
std::optional<std::string_view> beside(const ThreeWayComparison& comparison, Role role,
                                       LineRange range, int count, bool before) {
  const LineRange lines = before ? LineRange{range.begin - count, range.begin}
                                 : LineRange{range.end, range.end + count};
  if (lines.begin < 0 || lines.end > comparison.texts[role].size()) return std::nullopt;
  return comparison.texts[role].text(lines);
}

/// Whether the change of a one-sided block could be one that the other side made just before it
/// (`before`) or just after it, and placed differently: the other side's text there then already
/// reads as the block's new text, or lacks a copy of its old text, where the older one does not.
/// Taking both would make the change twice.
bool may_repeat_beside(const ThreeWayComparison& comparison, const diff3_block& block,
                       bool before) {
  const Role side = side_of(block);
  const Role other = other_side(side);
  const auto repeated = [&](Role from, Role to) {
    const int count = block.ranges[from].size();
    if (count == 0) return false;
    const std::string_view text = comparison.text(block, from);
    const auto there = beside(comparison, to, block.ranges[to], count, before);
    const auto originally = beside(comparison, OLDER, block.ranges[OLDER], count, before);
    const bool differs = there != originally;
    return differs && (from == side ? there == text : originally == text);
  };
  return repeated(side, other) || repeated(OLDER, other);
}

/// Whether two blocks of different sides make changes that meet once an insertion is moved over
/// the lines between them, which read the same either way, or that may be one change.
bool meet(const ThreeWayComparison& comparison, const diff3_block& first,
          const diff3_block& second) {
  if (!is_one_sided(first) || !is_one_sided(second) || first.kind == second.kind) return false;
  const auto inserts = [](const diff3_block& block) { return block.ranges[OLDER].empty(); };
  return (inserts(second) && holds_insertion(comparison, first, second)) ||
         (inserts(first) && holds_insertion(comparison, second, first)) ||
         may_repeat_beside(comparison, first, false) || may_repeat_beside(comparison, second, true);
}

/// Where one side inserted lines that the other side's change nearby also holds, the two
/// comparisons may have placed the same insertion apart, and taking both would make it twice.
/// Had they placed it alike, the changes would have met; so they meet here, in one block where
/// all three differ, and the merge marks a conflict instead of choosing.
std::vector<diff3_block> join_meeting_changes(const ThreeWayComparison& comparison) {
  std::vector<diff3_block> joined;
  for (const diff3_block& block : comparison.blocks) {
    if (joined.empty() || !meet(comparison, joined.back(), block)) {
      joined.push_back(block);
      continue;
    }
    diff3_block& meeting = joined.back();
    meeting.kind = Kind::all;
    for (const Role role : {MINE, OLDER, YOURS}) meeting.ranges[role].end = block.ranges[role].end;
  }
  return joined;
}

/// Appends the changes from the `older` lines to the `own` ones, as changes of `own` against
/// `older`. Runs are joined, so that a line replaced in a run of equal lines stays one change
/// instead of an insertion and a deletion slid apart, which could then seem to be the other
/// side's too. Returns whether they are the fast search's, not a reading with the fewest runs.
bool add_changes(const Lines& own, LineRange own_part, const Lines& older, LineRange older_part,
                 const CompareOptions& options, Changes& changes) {
  const std::string_view own_text = own.text(own_part);
  const std::string_view older_text = older.text(older_part);
  if (own_text == older_text) return false;
  const FoundChanges found = search_changes(Lines(older_text), Lines(own_text), options);
  for (const Change& change : found.changes) {
    changes.push_back(
        {.deleted = {own_part.begin + change.inserted.begin, own_part.begin + change.inserted.end},
         .inserted = {older_part.begin + change.deleted.begin,
                      older_part.begin + change.deleted.end}});
  }
  return found.fell_back;
}

/// The changes of mine and of yours against the older text.
struct SidesChanges {
  Changes mine;
  Changes yours;
  /// The stretches of the older text that both sides changed, and where the reading of a side's
  /// changes may not be one with the fewest runs.
  std::vector<LineRange> unsure;
};

/// The changes of each side, compared stretch by stretch between the anchors, in the same way
/// for both: a stretch that both changed alike is then found alike in both, whatever else either
/// changed. Where only one side changed a stretch, how its comparison reads the change does not
/// matter, for the merge takes that side's text of it as it stands. Where both did, a reading of
/// one side in a longer way than some largest matching could take the other's change for its
/// own, or place its own inside the other's, so the exact search may spend more there.
SidesChanges changes_between_anchors(const ThreeWayComparison& comparison,
                                     const std::vector<AnchorPlaces>& anchors,
                                     const ThreeWayOptions& options) {
  SidesChanges sides;
  Three<LineRange> parts;
  for (std::size_t next = 0; next <= anchors.size(); ++next) {
    for (const Role role : {MINE, OLDER, YOURS}) {
      parts[role].end = next < anchors.size() ? anchors[next][role] : comparison.texts[role].size();
    }
    const auto changed = [&](Role role) {
      return comparison.texts[role].text(parts[role]) != comparison.texts[OLDER].text(parts[OLDER]);
    };
    const bool contested = changed(MINE) && changed(YOURS);
    const CompareOptions compare = stretch_comparison(contested ? options.contested_cells : 0);
    const auto add = [&](Role role, Changes& changes) {
      return add_changes(comparison.texts[role], parts[role], comparison.texts[OLDER], parts[OLDER],
                         compare, changes);
    };
    // Both sides are always compared, so that the comparison of each stays whole.
    const bool mine_fell_back = add(MINE, sides.mine);
    const bool yours_fell_back = add(YOURS, sides.yours);
    if (contested && (mine_fell_back || yours_fell_back)) sides.unsure.push_back(parts[OLDER]);
    for (LineRange& part : parts) part.begin = part.end + 1;
  }
  return sides;
}

/// Whether the older lines of `block` lie within `stretch`, its ends included.
bool lies_within(const diff3_block& block, LineRange stretch) {
  return stretch.begin <= block.ranges[OLDER].begin && block.ranges[OLDER].end <= stretch.end;
}

/// The first and the last of blocks that are to meet in one where all three differ.
using Meeting = std::pair<std::size_t, std::size_t>;

/// The blocks, with those of each meeting joined in one where all three differ.
std::vector<diff3_block> join_meetings(const std::vector<diff3_block>& blocks,
                                       std::vector<Meeting> meetings) {
  std::ranges::sort(meetings);
  std::vector<diff3_block> joined;
  auto meeting = meetings.begin();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    joined.push_back(blocks[i]);
    if (meeting == meetings.end() || meeting->first != i) continue;
    std::size_t last = i;
    for (; meeting != meetings.end() && meeting->first <= last; ++meeting) {
      last = std::max(last, meeting->second);
    }
    diff3_block& block = joined.back();
    block.kind = Kind::all;
    for (const Role role : {MINE, OLDER, YOURS}) {
      block.ranges[role].end = blocks[last].ranges[role].end;
    }
    i = last;
  }
  return joined;
}

/// In each of the `unsure` stretches, the blocks from the first change of either side to the
/// last become one in which all three differ: the merge cannot tell there which side made what.
std::vector<diff3_block> join_unsure_stretches(const std::vector<diff3_block>& blocks,
                                               const std::vector<LineRange>& unsure) {
  std::vector<Meeting> meetings;
  auto stretch = unsure.begin();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    while (stretch != unsure.end() && stretch->end < blocks[i].ranges[OLDER].begin) ++stretch;
    if (stretch == unsure.end() || !lies_within(blocks[i], *stretch)) continue;
    if (!meetings.empty() && meetings.back().second + 1 == i &&
        lies_within(blocks[meetings.back().first], *stretch)) {
      meetings.back().second = i;
    } else {
      meetings.emplace_back(i, i);
    }
  }
  return join_meetings(blocks, std::move(meetings));
}

/// The lines that each text holds once and that both `mine` and `yours` move.
std::vector<AnchorPlaces> doubly_moved(const std::vector<AnchorPlaces>& unique, const Changes& mine,
                                       const Changes& yours) {
  const std::vector<bool> mine_matches = matched_lines(unique, MINE, mine);
  const std::vector<bool> yours_matches = matched_lines(unique, YOURS, yours);
  std::vector<AnchorPlaces> moved;
  for (std::size_t i = 0; i < unique.size(); ++i) {
    if (!mine_matches[i] && !yours_matches[i]) moved.push_back(unique[i]);
  }
  return moved;
}

/// The index of the block whose lines of `role` hold `line`.
std::size_t block_holding(const std::vector<diff3_block>& blocks, Role role, int line) {
  const auto after = std::ranges::partition_point(
      blocks, [&](const diff3_block& block) { return block.ranges[role].end <= line; });
  return after - blocks.begin();
}

/// Whether mine and yours read alike over the blocks from `first` to `last`.
bool read_alike(const ThreeWayComparison& comparison, std::size_t first, std::size_t last) {
  const auto stretch = [&](Role role) {
    return comparison.texts[role].text(
        {comparison.blocks[first].ranges[role].begin, comparison.blocks[last].ranges[role].end});
  };
  return stretch(MINE) == stretch(YOURS);
}

/// Where both comparisons move the same line that each text holds once, both take it out of the
/// older text in the same place, and that is one change made alike; each then puts it in, and
/// where the two differ the merge would hold the line twice. One side may as well have moved the
/// lines around it the other way. The blocks from where the line was to where each put it meet
/// in one where all three differ, unless mine and yours read alike there. Where both put it in
/// the same block, that block holds it once: it was changed alike, or it is a conflict that shows
/// both.
std::vector<diff3_block> join_double_moves(const ThreeWayComparison& comparison,
                                           const std::vector<AnchorPlaces>& moved) {
  const std::vector<diff3_block>& blocks = comparison.blocks;
  std::vector<Meeting> meetings;
  for (const AnchorPlaces& line : moved) {
    const std::array holding = {block_holding(blocks, MINE, line[MINE]),
                                block_holding(blocks, OLDER, line[OLDER]),
                                block_holding(blocks, YOURS, line[YOURS])};
    if (holding[MINE] == holding[YOURS]) continue;
    const auto [first, last] = std::ranges::minmax(holding);
    if (!read_alike(comparison, first, last)) meetings.emplace_back(first, last);
  }
  return join_meetings(blocks, std::move(meetings));
}

int count_incomplete_lines(const Changes& changes, const Lines& from, const Lines& to) {
  int count = 0;
  for (const Change& change : changes) {
    if (lacks_final_newline(from.text(change.deleted))) ++count;
    if (lacks_final_newline(to.text(change.inserted))) ++count;
  }
  return count;
}

/// The blocks of the comparison's texts, each side compared with the older text stretch by
/// stretch between `anchors`; `unique` are the lines that each text holds once.
std::vector<diff3_block> compare_between(ThreeWayComparison& comparison,
                                         const std::vector<AnchorPlaces>& anchors,
                                         const std::vector<AnchorPlaces>& unique,
                                         const ThreeWayOptions& options) {
  const SidesChanges sides = changes_between_anchors(comparison, anchors, options);
  if (options.supply_newlines) {
    comparison.supplied_newlines +=
        count_incomplete_lines(sides.mine, comparison.texts[MINE], comparison.texts[OLDER]) +
        count_incomplete_lines(sides.yours, comparison.texts[YOURS], comparison.texts[OLDER]);
  }
  comparison.blocks.clear();
  for (BlockMaker maker(sides.mine, sides.yours, options.supply_newlines); !maker.done();) {
    comparison.blocks.push_back(maker.next_block(comparison));
  }
  comparison.blocks = join_unsure_stretches(comparison.blocks, sides.unsure);
  comparison.blocks = join_agreeing_blocks(comparison);
  comparison.blocks = join_meeting_changes(comparison);
  return join_double_moves(comparison, doubly_moved(unique, sides.mine, sides.yours));
}

/// The text of a merge without a conflict: mine's lines where mine or both changed alike,
/// yours' where yours did; none if there is a conflict.
std::optional<std::string> clean_merge(const ThreeWayComparison& comparison) {
  const Lines& older = comparison.texts[OLDER];
  std::string merged;
  int done = 0;  // The older lines up to here are in.
  for (const diff3_block& block : comparison.blocks) {
    if (block.kind == Kind::all) return std::nullopt;
    merged += older.text({done, block.ranges[OLDER].begin});
    merged += comparison.text(block, block.kind == Kind::only_yours ? YOURS : MINE);
    done = block.ranges[OLDER].end;
  }
  merged += older.text({done, older.size()});
  return merged;
}

/// Of `lines`, those that lie between `after` and `before` in all three texts, placed from the
/// lines after `after`.
std::vector<AnchorPlaces> lines_between(const std::vector<AnchorPlaces>& lines,
                                        const AnchorPlaces& after, const AnchorPlaces& before) {
  std::vector<AnchorPlaces> between;
  for (const AnchorPlaces& line : lines) {
    AnchorPlaces place{};
    bool inside = true;
    for (const Role role : {MINE, OLDER, YOURS}) {
      inside = inside && after[role] < line[role] && line[role] < before[role];
      place[role] = line[role] - after[role] - 1;
    }
    if (inside) between.push_back(place);
  }
  return between;
}

/// The clean merge of three texts, the comparisons cut at `anchors`; none if it holds a conflict.
std::optional<std::string> merge_cut(const Three<std::string_view>& texts,
                                     const std::vector<AnchorPlaces>& anchors,
                                     const std::vector<AnchorPlaces>& unique,
                                     const ThreeWayOptions& options) {
  ThreeWayComparison comparison{
      .texts = {Lines(texts[MINE]), Lines(texts[OLDER]), Lines(texts[YOURS])}};
  comparison.blocks = compare_between(comparison, anchors, unique, options);
  return clean_merge(comparison);
}

/// A line that a side moved is no fixed point, and is dropped; but the lines that a side deleted
/// or inserted beside a line can as well be read as a move of that line, and the two readings
/// then tell the sides' changes apart differently. Where the merge of a stretch between the kept
/// fixed points comes out clean both with the dropped lines as fixed points and without them,
/// but differently, the sides' changes there cannot be told apart: the blocks of the stretch
/// meet in one where all three differ.
std::vector<Meeting> undecided_stretches(const ThreeWayComparison& comparison,
                                         const Anchors& anchors,
                                         const std::vector<AnchorPlaces>& unique,
                                         const ThreeWayOptions& options) {
  const std::vector<diff3_block>& blocks = comparison.blocks;
  std::vector<Meeting> meetings;
  auto dropped = anchors.dropped.begin();
  for (std::size_t next = 0; next <= anchors.kept.size() && dropped != anchors.dropped.end();
       ++next) {
    const AnchorPlaces after = next > 0 ? anchors.kept[next - 1] : AnchorPlaces{-1, -1, -1};
    const AnchorPlaces before =
        next < anchors.kept.size()
            ? anchors.kept[next]
            : AnchorPlaces{comparison.texts[MINE].size(), comparison.texts[OLDER].size(),
                           comparison.texts[YOURS].size()};
    const auto first_after = dropped;
    while (dropped != anchors.dropped.end() && (*dropped)[OLDER] < before[OLDER]) ++dropped;
    if (dropped == first_after) continue;
    const auto part = [&](Role role) {
      return comparison.texts[role].text({after[role] + 1, before[role]});
    };
    const Three<std::string_view> parts = {part(MINE), part(OLDER), part(YOURS)};
    // Where one side left the stretch alone, or both made it alike, every reading merges alike.
    if (parts[MINE] == parts[OLDER] || parts[YOURS] == parts[OLDER] ||
        parts[MINE] == parts[YOURS]) {
      continue;
    }
    const std::vector<AnchorPlaces> unique_there = lines_between(unique, after, before);
    const auto with =
        merge_cut(parts, lines_between(std::vector(first_after, dropped), after, before),
                  unique_there, options);
    const auto without = merge_cut(parts, {}, unique_there, options);
    if (!with || !without || *with == *without) continue;
    // The blocks that reach into the stretch, or hold one of its ends.
    const auto first = std::ranges::partition_point(
        blocks, [&](const diff3_block& block) { return block.ranges[OLDER].end <= after[OLDER]; });
    const auto end = std::ranges::partition_point(blocks, [&](const diff3_block& block) {
      return block.ranges[OLDER].begin <= before[OLDER];
    });
    if (first < end) meetings.emplace_back(first - blocks.begin(), end - blocks.begin() - 1);
  }
  return meetings;
}

}  // namespace

ThreeWayComparison make_3way_diff(const Three<std::string_view>& texts,
                                  const ThreeWayOptions& options) {
  ThreeWayComparison result{
      .texts = {Lines(texts[MINE]), Lines(texts[OLDER]), Lines(texts[YOURS])}};
  const ThreeTexts lines = {&result.texts[MINE], &result.texts[OLDER], &result.texts[YOURS]};
  const std::vector<AnchorPlaces> unique = find_unique_lines(lines);
  const Anchors anchors = find_anchors(lines, unique, options.contested_cells);
  result.blocks = compare_between(result, anchors.kept, unique, options);
  result.blocks =
      join_meetings(result.blocks, undecided_stretches(result, anchors, unique, options));
  return result;
}

}  // namespace zeb
