#include "platform/clock.h"

#include <poll.h>

#include <atomic>

namespace zeb {
namespace {

std::atomic<std::time_t> latest_recorded_stamp = 0;

timespec read_clock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now;
}

/// Whether `second` has begun, or is about to. A file may be stamped by a clock that is a little
/// ahead; one that is far ahead cannot be waited for.
bool within_reach(std::time_t second) { return second <= read_clock(CLOCK_REALTIME).tv_sec + 1; }

void outwait(std::time_t second) {
  for (;;) {
    const timespec now = read_clock(CLOCK_REALTIME_COARSE);
    if (now.tv_sec > second || !within_reach(second)) return;
    sleep_for(std::chrono::milliseconds(1000 - now.tv_nsec / 1'000'000));
  }
}

}  // namespace

std::time_t current_time() { return read_clock(CLOCK_REALTIME_COARSE).tv_sec; }

void note_recorded_stamp(std::time_t stamp) {
  if (stamp > latest_recorded_stamp && within_reach(stamp)) latest_recorded_stamp = stamp;
}

void outwait_recorded_stamps() { outwait(latest_recorded_stamp); }

void outwait_stamp(std::time_t stamp) { outwait(stamp); }

std::time_t time_other_than(std::time_t previous) {
  const std::time_t now = current_time();
  if (now != previous) return now;
  outwait(previous);
  return current_time();
}

void sleep_for(std::chrono::milliseconds duration) {
  ::poll(nullptr, 0, static_cast<int>(duration.count()));
}

}  // namespace zeb
