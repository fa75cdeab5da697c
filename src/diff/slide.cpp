// Moving runs of changed lines over equal lines, to where a reader expects them.
#include "diff/search.h"

namespace zeb {
namespace {

class Slider {
 public:
  Slider(const Excerpt& lines, LineFlags& changed, const LineFlags& other, LineMatcher& matcher,
         bool merge_runs)
      : lines_(lines),
        changed_(changed),
        other_(other),
        matcher_(matcher),
        merge_runs_(merge_runs),
        partner_(other.next_clear(0)) {}

  /// False when there is no further run.
  bool find_next_run() {
    int line = run_.end;
    for (; line < lines_.size() && !changed_[line]; ++line) {
      partner_ = other_.next_clear(partner_ + 1);
    }
    run_ = {line, changed_.next_clear(line)};
    return !run_.empty();
  }

  void settle_run() {
    int length = 0;
    int best_end = 0;
    do {
      length = run_.size();
      if (merge_runs_) slide_up();
      best_end = slide_down();
    } while (run_.size() != length);
    while (run_.end > best_end) step_up();
  }

 private:
  bool equal(int a, int b) const { return matcher_.equal(lines_[a], lines_[b]); }
  bool meets_other_run() const { return other_[partner_ - 1]; }

  void step_up() {
    changed_.set(--run_.begin);
    changed_.set(--run_.end, false);
    partner_ = other_.previous_clear(partner_);
  }

  void slide_up() {
    while (run_.begin > 0 && equal(run_.begin - 1, run_.end - 1)) {
      step_up();
      run_.begin = changed_.previous_clear(run_.begin) + 1;
    }
  }

  /// Returns the last end at which the run met one of the other text, or else the text's end.
  int slide_down() {
    int best_end = meets_other_run() ? run_.end : lines_.size();
    while (run_.end < lines_.size() && equal(run_.begin, run_.end) &&
           (merge_runs_ || !other_[partner_ + 1])) {
      changed_.set(run_.begin++, false);
      changed_.set(run_.end);
      run_.end = changed_.next_clear(run_.end);
      partner_ = other_.next_clear(partner_ + 1);
      if (meets_other_run()) best_end = run_.end;
    }
    return best_end;
  }

  const Excerpt& lines_;
  LineFlags& changed_;
  const LineFlags& other_;
  LineMatcher& matcher_;
  bool merge_runs_;
  LineRange run_;
  int partner_;  // The line of the other text that matches the line after the run.
};

}  // namespace

void shift_boundaries(const Excerpt& lines, LineFlags& changed, const LineFlags& other,
                      LineMatcher& matcher, bool merge_runs) {
  Slider slider(lines, changed, other, matcher, merge_runs);
  while (slider.find_next_run()) slider.settle_run();
}

}  // namespace zeb
