// Dates as RCS files hold them: UTC, as in 97.05.17.12.00.00 and 2001.01.31.23.59.59.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

std::string date_from_time_t(std::time_t time);

/// The six numbers of an RCS date as they are written, whether or not they make sense.
struct DateFields {
  int year, month, day, hour, minute, second;

  int full_year() const { return year < 1900 ? year + 1900 : year; }
};

/// Nothing unless the text is six numbers between dots.
std::optional<DateFields> split_date(std::string_view date);

/// Whether an RCS date names a moment of the calendar.
bool is_rcs_date(std::string_view date);

/// The moment that an RCS date names, if it names one.
std::optional<std::time_t> time_t_from_date(std::string_view date);

/// The length of a month (1 to 12) of the Gregorian calendar.
int days_in_month(int year, int month);

}  // namespace zeb
