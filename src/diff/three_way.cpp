#include "diff/three_way.h"

#include <algorithm>
#include <span>

#include "diff/comparison.h"

namespace zeb {
namespace {

constexpr int least_horizon = 10;

using Kind = diff3_block::Kind;

Kind only(Role role) {
  constexpr Three<Kind> kinds = {Kind::only_mine, Kind::only_older, Kind::only_yours};
  return kinds[role];
}

/// The changes from one text to the common one, consumed from the front.
class Thread {
 public:
  explicit Thread(const Changes& changes) : rest_(changes) {}

  bool empty() const { return rest_.empty(); }

  /// Where the next change begins in the common text; beyond every line if there is none.
  int next_common_line() const { return empty() ? most_lines + 1 : rest_.front().inserted.begin; }

  /// The line of this text that matches a common one between the consumed changes and the rest.
  int own_line(int common_line) const { return common_line + offset_; }

  /// Consumes the next change if it overlaps or touches the `common` lines, and adds its own.
  bool absorb(LineRange& common) {
    if (next_common_line() > common.end) return false;
    const Change& change = rest_.front();
    common.end = std::max(common.end, change.inserted.end);
    offset_ = change.deleted.end - change.inserted.end;
    rest_ = rest_.subspan(1);
    return true;
  }

 private:
  std::span<const Change> rest_;
  int offset_ = 0;
};

/// Makes blocks from the changes of mine and of the other text against the common one.
class BlockMaker {
 public:
  BlockMaker(const Changes& mine, const Changes& other, Role other_role,
             const ThreeWayOptions& options)
      : mine_(mine), other_(other), other_role_(other_role), options_(options) {}

  bool done() const { return mine_.empty() && other_.empty(); }

  diff3_block next_block(const ThreeWayComparison& comparison) {
    diff3_block block;
    LineRange& common = block.ranges[options_.common];
    common.begin = common.end = std::min(mine_.next_common_line(), other_.next_common_line());
    block.ranges[MINE].begin = mine_.own_line(common.begin);
    block.ranges[other_role_].begin = other_.own_line(common.begin);
    bool mine_differs = false;
    bool other_differs = false;
    for (;;) {
      if (mine_.absorb(common)) {
        mine_differs = true;
      } else if (other_.absorb(common)) {
        other_differs = true;
      } else {
        break;
      }
    }
    block.ranges[MINE].end = mine_.own_line(common.end);
    block.ranges[other_role_].end = other_.own_line(common.end);

    if (mine_differs != other_differs) {
      block.kind = only(mine_differs ? MINE : other_role_);
    } else if (agree(block, comparison)) {
      block.kind = only(options_.common);
    }
    return block;
  }

 private:
  bool agree(const diff3_block& block, const ThreeWayComparison& comparison) const {
    LineMatcher matcher({.ignore_final_newline = options_.supply_newlines});
    return block.ranges[MINE].size() == block.ranges[other_role_].size() &&
           matcher.equal(comparison.text(block, MINE), comparison.text(block, other_role_));
  }

  Thread mine_;
  Thread other_;
  Role other_role_;
  ThreeWayOptions options_;
};

/// Wide enough for the second comparison to slide its changes as far as the first did.
int horizon_after(const Changes& changes) {
  if (changes.empty()) return least_horizon;
  return std::max({least_horizon, changes.front().deleted.size(), changes.front().inserted.size(),
                   changes.back().deleted.size(), changes.back().inserted.size()});
}

int count_incomplete_lines(const Changes& changes, const Lines& from, const Lines& to) {
  int count = 0;
  for (const Change& change : changes) {
    if (lacks_final_newline(from.text(change.deleted))) ++count;
    if (lacks_final_newline(to.text(change.inserted))) ++count;
  }
  return count;
}

}  // namespace

ThreeWayComparison make_3way_diff(const Three<std::string_view>& texts,
                                  const ThreeWayOptions& options) {
  ThreeWayComparison result{
      .texts = {Lines(texts[MINE]), Lines(texts[OLDER]), Lines(texts[YOURS])}};
  const auto against_common = [&](Role role, int horizon) {
    const Lines& own = result.texts[role];
    const Lines& common = result.texts[options.common];
    Changes changes = find_changes(own, common, {.horizon_lines = horizon});
    if (options.supply_newlines) {
      result.supplied_newlines += count_incomplete_lines(changes, own, common);
    }
    return changes;
  };
  const Role other_role = options.common == YOURS ? OLDER : YOURS;
  const Changes other = against_common(other_role, least_horizon);
  // Another horizon can give other changes, and equal texts would then seem to conflict.
  const int horizon = texts[MINE] == texts[other_role] ? least_horizon : horizon_after(other);
  const Changes mine = against_common(MINE, horizon);
  for (BlockMaker maker(mine, other, other_role, options); !maker.done();) {
    result.blocks.push_back(maker.next_block(result));
  }
  return result;
}

}  // namespace zeb
