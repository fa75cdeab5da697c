// The search for a short way through the edit graph, in which x counts old lines and y new ones.
// A step along an axis deletes or inserts a line and costs 1; a "snake" runs along a diagonal
// over equal lines and is free. One front spreads from each corner, and where they meet the
// problem is cut in two.
#include "diff/search.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

namespace zeb {
namespace {

constexpr int big_snake = 20;
constexpr int heuristic_cost = 200;

struct Point {
  int x = 0;
  int y = 0;

  int diagonal() const { return x - y; }
  int sum() const { return x + y; }
};

/// The part of the graph between two corners.
struct Box {
  Point low;
  Point high;
  bool minimal = false;  ///< No short cuts may be taken.
};

struct split_point {
  Point middle;
  bool lower_minimal = true;
  bool upper_minimal = true;
};

/// The furthest x that a search has reached, on every second diagonal from `lowest` to `highest`.
class Front {
 public:
  // The room is left uninitialised, since most of it is never touched.
  Front(std::size_t old_lines, std::size_t new_lines, int unreached)
      : room_(std::make_unique_for_overwrite<int[]>(old_lines + new_lines + 3)),
        reach_(room_.get() + new_lines + 1),
        unreached_(unreached) {}

  int& operator[](int diagonal) const { return reach_[diagonal]; }
  Point point(int diagonal) const { return {reach_[diagonal], reach_[diagonal] - diagonal}; }
  int lowest() const { return lowest_; }
  int highest() const { return highest_; }
  bool covers(int diagonal) const { return lowest_ <= diagonal && diagonal <= highest_; }

  void start_at(Point corner) {
    lowest_ = highest_ = corner.diagonal();
    reach_[lowest_] = corner.x;
  }

  /// Goes on to the diagonals of the next cost.
  void widen(const Box& box) {
    if (lowest_ > box.low.x - box.high.y) {
      reach_[--lowest_ - 1] = unreached_;
    } else {
      ++lowest_;
    }
    if (highest_ < box.high.x - box.low.y) {
      reach_[++highest_ + 1] = unreached_;
    } else {
      --highest_;
    }
  }

 private:
  std::unique_ptr<int[]> room_;
  int* reach_;
  int unreached_;
  int lowest_ = 0;
  int highest_ = 0;
};

class Search {
 public:
  Search(const ClassifiedLines& classes, bool heuristic)
      : xvec_(classes.from.data()),
        yvec_(classes.to.data()),
        forward_(classes.from.size(), classes.to.size(), -1),
        backward_(classes.from.size(), classes.to.size(), INT_MAX),
        too_expensive_(
            std::max(256, 2 * rough_square_root(classes.from.size() + classes.to.size()))),
        heuristic_(heuristic) {}

  /// The end of the snake that begins at `at`.
  Point follow(Point at, Point limit) const {
    while (at.x < limit.x && at.y < limit.y && xvec_[at.x] == yvec_[at.y]) ++at.x, ++at.y;
    return at;
  }

  /// The beginning of the snake that ends at `at`.
  Point follow_back(Point at, Point limit) const {
    while (at.x > limit.x && at.y > limit.y && xvec_[at.x - 1] == yvec_[at.y - 1]) --at.x, --at.y;
    return at;
  }

  /// Where to cut a box that neither begins nor ends with a snake.
  split_point diag(const Box& box) {
    forward_.start_at(box.low);
    backward_.start_at(box.high);
    const bool odd = (box.low.diagonal() - box.high.diagonal()) % 2 != 0;
    for (int cost = 1;; ++cost) {
      longest_snake_ = 0;
      if (const auto middle = step_forward(box, odd)) return {.middle = *middle};
      if (const auto middle = step_backward(box, !odd)) return {.middle = *middle};
      if (box.minimal) continue;
      if (heuristic_ && cost > heuristic_cost && longest_snake_ > big_snake) {
        if (const auto at = good_forward(box, cost)) return {.middle = *at, .upper_minimal = false};
        if (const auto at = good_backward(box, cost)) {
          return {.middle = *at, .lower_minimal = false};
        }
      }
      if (cost >= too_expensive_) return furthest_point(box);
    }
  }

 private:
  /// Spends one more on each diagonal. Returns where the fronts meet, if they do.
  std::optional<Point> step_forward(Box box, bool may_meet) {
    forward_.widen(box);
    for (int d = forward_.highest(); d >= forward_.lowest(); d -= 2) {
      const int x = std::max(forward_[d - 1] + 1, forward_[d + 1]);
      const Point end = follow({x, x - d}, box.high);
      longest_snake_ = std::max(longest_snake_, end.x - x);
      forward_[d] = end.x;
      if (may_meet && backward_.covers(d) && backward_[d] <= end.x) return end;
    }
    return std::nullopt;
  }

  std::optional<Point> step_backward(Box box, bool may_meet) {
    backward_.widen(box);
    for (int d = backward_.highest(); d >= backward_.lowest(); d -= 2) {
      const int x = std::min(backward_[d - 1], backward_[d + 1] - 1);
      const Point end = follow_back({x, x - d}, box.low);
      longest_snake_ = std::max(longest_snake_, x - end.x);
      backward_[d] = end.x;
      if (may_meet && forward_.covers(d) && end.x <= forward_[d]) return end;
    }
    return std::nullopt;
  }

  bool big_snake_from(Point at) const {
    return std::equal(xvec_ + at.x, xvec_ + at.x + big_snake, yvec_ + at.y);
  }

  /// The point of `front` that has come furthest from `corner`, if it is far for its cost.
  template <typename Usable>
  static std::optional<Point> good_point(const Front& front, Point corner, int cost,
                                         const Usable& usable) {
    std::optional<Point> best;
    int best_progress = 0;
    for (int d = front.highest(); d >= front.lowest(); d -= 2) {
      const Point at = front.point(d);
      const int progress = std::abs(at.sum() - corner.sum());
      const int drift = std::abs(d - corner.diagonal());
      if (progress > 12 * (cost + drift) && progress > best_progress && usable(at)) {
        best = at;
        best_progress = progress;
      }
    }
    return best;
  }

  std::optional<Point> good_forward(const Box& box, int cost) const {
    return good_point(forward_, box.low, cost, [&](Point at) {
      const Point before{at.x - big_snake, at.y - big_snake};
      return box.low.x <= before.x && at.x < box.high.x && box.low.y <= before.y &&
             at.y < box.high.y && big_snake_from(before);
    });
  }

  std::optional<Point> good_backward(const Box& box, int cost) const {
    return good_point(backward_, box.high, cost, [&](Point at) {
      return box.low.x < at.x && at.x + big_snake <= box.high.x && box.low.y < at.y &&
             at.y + big_snake <= box.high.y && big_snake_from(at);
    });
  }

  /// Gives up: the point in the box that either front has come furthest to.
  split_point furthest_point(const Box& box) const {
    Point ahead = box.low;
    for (int d = forward_.highest(); d >= forward_.lowest(); d -= 2) {
      const int x = std::min({forward_[d], box.high.x, box.high.y + d});
      if (const Point at{x, x - d}; at.sum() > ahead.sum()) ahead = at;
    }
    Point behind = box.high;
    for (int d = backward_.highest(); d >= backward_.lowest(); d -= 2) {
      const int x = std::max({backward_[d], box.low.x, box.low.y + d});
      if (const Point at{x, x - d}; at.sum() < behind.sum()) behind = at;
    }
    if (box.high.sum() - behind.sum() < ahead.sum() - box.low.sum()) {
      return {.middle = ahead, .upper_minimal = false};
    }
    return {.middle = behind, .lower_minimal = false};
  }

  const int* xvec_;
  const int* yvec_;
  Front forward_;
  Front backward_;
  int too_expensive_;
  bool heuristic_;
  int longest_snake_ = 0;  // At the present cost.
};

}  // namespace

ChangedLines compareseq(const ClassifiedLines& classes, const SearchOptions& options) {
  ChangedLines changed{.from = LineFlags(classes.from.size()), .to = LineFlags(classes.to.size())};
  Search search(classes, options.heuristic);
  // Cuts can be lopsided, so recursion could go deep.
  std::vector<Box> waiting = {
      {.low = {}, .high = {changed.from.size(), changed.to.size()}, .minimal = options.minimal}};
  while (!waiting.empty()) {
    Box box = waiting.back();
    waiting.pop_back();
    box.low = search.follow(box.low, box.high);
    box.high = search.follow_back(box.high, box.low);
    if (box.low.x == box.high.x || box.low.y == box.high.y) {
      for (int x = box.low.x; x < box.high.x; ++x) changed.from.set(x);
      for (int y = box.low.y; y < box.high.y; ++y) changed.to.set(y);
    } else {
      const split_point split = search.diag(box);
      waiting.push_back({.low = split.middle, .high = box.high, .minimal = split.upper_minimal});
      waiting.push_back({.low = box.low, .high = split.middle, .minimal = split.lower_minimal});
    }
  }
  return changed;
}

}  // namespace zeb
