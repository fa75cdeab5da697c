// The clock, and the only waits that depend on it.
//
// Entries and RCS files hold times in whole seconds, so two events in one second look like one.
// The functions here wait for the next second when, and only when, that would hide a change.
#pragma once

#include <chrono>
#include <ctime>

namespace zeb {

/// The second that the clock which stamps files shows. It lags the finer clocks a little.
std::time_t current_time();

/// Notes that an entry now records `stamp` as the time of a working file.
void note_recorded_stamp(std::time_t stamp);

/// Returns once no edit can get a stamp that was noted. Called on every way out of the program.
/// Async-signal-safe.
void outwait_recorded_stamps();

/// Returns once the clock that stamps files has left the second of `stamp`. At once for a second
/// that is past, or so far ahead that it cannot be waited for.
void outwait_stamp(std::time_t stamp);

/// The present second, after waiting if it would be `previous`: the date for a revision that
/// follows one which another command made then.
std::time_t time_other_than(std::time_t previous);

/// Async-signal-safe.
void sleep_for(std::chrono::milliseconds duration);

}  // namespace zeb
