/*
 * Converts between time_t and the dotted dates of RCS files. split_date checks only the form and
 * names_a_moment then checks the calendar; is_rcs_date and time_t_from_date both need the two in
 * that order.
 */
#include "base/dates.h"

#include <array>

#include "base/strings.h"

namespace zeb {

std::string date_from_time_t(std::time_t time) {
  std::tm utc{};
  if (!gmtime_r(&time, &utc)) localtime_r(&time, &utc);
  // Years 1900 to 1999 are written with two digits, others in full: tm_year 97 gives 97, tm_year
  // 101 gives 2001.
  const long year = utc.tm_year >= 0 && utc.tm_year < 100 ? utc.tm_year : utc.tm_year + 1900L;
  return format("%02ld.%02d.%02d.%02d.%02d.%02d", year, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                utc.tm_min, utc.tm_sec);
}

std::optional<DateFields> split_date(std::string_view date) {
  std::array<int, 6> numbers{};
  for (int& number : numbers) {
    const auto field = parse_number<int>(take_until(date, "."));
    if (!field || *field < 0) return std::nullopt;
    number = *field;
  }
  // Text left after six fields means there were too many.
  if (!date.empty()) return std::nullopt;
  return DateFields{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
}

namespace {

bool names_a_moment(const DateFields& fields) {
  // The month is checked first because days_in_month throws on one outside 1 to 12. split_date has
  // already refused negative numbers, so the clock fields need only upper bounds.
  return fields.month >= 1 && fields.month <= 12 && fields.day >= 1 &&
         fields.day <= days_in_month(fields.full_year(), fields.month) && fields.hour <= 23 &&
         fields.minute <= 59 && fields.second <= 59;
}

}  // namespace

bool is_rcs_date(std::string_view date) {
  const auto fields = split_date(date);
  return fields && names_a_moment(*fields);
}

std::optional<std::time_t> time_t_from_date(std::string_view date) {
  const auto fields = split_date(date);
  if (!fields || !names_a_moment(*fields)) return std::nullopt;
  std::tm utc{};
  utc.tm_year = fields->full_year() - 1900;
  utc.tm_mon = fields->month - 1;
  utc.tm_mday = fields->day;
  utc.tm_hour = fields->hour;
  utc.tm_min = fields->minute;
  utc.tm_sec = fields->second;
  return timegm(&utc);
}

int days_in_month(int year, int month) {
  constexpr std::array lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : lengths.at(month - 1);
}

}  // namespace zeb
