#include "base/getdate.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "base/date_words.h"
#include "base/dates.h"
#include "base/messages.h"

namespace zeb {
namespace {

using enum DateToken::Kind;
using Number = std::int64_t;

constexpr Number seconds_per_hour = 3600;
constexpr Number seconds_per_day = 24 * seconds_per_hour;

// RCS dates sort correctly only from the year 1900 to the year 9999.
constexpr Number earliest_time = -2'208'988'800;
constexpr Number latest_time = 253'402'300'799;

enum class Daylight { on, off, maybe };

bool within(Number value, Number lowest, Number highest) {
  return value >= lowest && value <= highest;
}

/// The years, in full, that a date may have.
bool within_years(Number year) { return within(year, 1970, 2038); }

/// A reading of the calendar and the clock in some zone. The numbers have not been checked.
struct CivilTime {
  Number year, month, day;
  Number hour = 0, minute = 0, second = 0;
  std::optional<Number> meridian = {};
  Number minutes_west = 0;
  Daylight daylight = Daylight::maybe;
};

/// What a text says, and how many items of each kind say it.
struct DateItems {
  CivilTime civil;
  Number weekday = 0, ordinal = 0;
  bool ordinal_digits = false;  ///< The ordinal was written in digits, not as a word.
  Number relative_seconds = 0, relative_months = 0;
  int times = 0, zones = 0, dates = 0, weekdays = 0, relatives = 0;
  bool date_without_year = false;  ///< The date gave a month and a day only.
};

/// Where an item could end or go on, it goes on.
class DateParser {
 public:
  DateParser(std::span<const DateToken> tokens, DateItems& items) : rest_(tokens), items_(items) {}

  bool parse() {
    while (!rest_.empty()) {
      if (!(time_item() || zone_item() || date_item() || weekday_item() || relative_item() ||
            number_item())) {
        return false;
      }
      if (std::abs(items_.relative_seconds) > latest_time) return false;
      if (std::abs(items_.relative_months) > latest_time) return false;
    }
    if (items_.ordinal_digits && items_.dates > 0) return false;
    return std::max({items_.times, items_.zones, items_.dates, items_.weekdays}) <= 1;
  }

 private:
  using Kinds = std::initializer_list<DateToken::Kind>;

  bool sees(Kinds kinds) const {
    return rest_.size() >= kinds.size() &&
           std::ranges::equal(rest_.first(kinds.size()), kinds, {}, &DateToken::kind);
  }

  /// Consumes the next tokens if they are of these kinds; `value` then gives theirs.
  bool take(Kinds kinds) {
    if (!sees(kinds)) return false;
    taken_ = rest_.first(kinds.size());
    rest_ = rest_.subspan(kinds.size());
    return true;
  }

  Number value(std::size_t index) const { return taken_[index].value; }

  bool set_time(Number hour, Number minute, Number second) {
    items_.civil.hour = hour;
    items_.civil.minute = minute;
    items_.civil.second = second;
    ++items_.times;
    return true;
  }

  bool set_date(Number year, Number month, Number day) {
    items_.civil.year = year;
    items_.civil.month = month;
    items_.civil.day = day;
    ++items_.dates;
    return true;
  }

  bool set_zone(Number minutes_west, Daylight daylight) {
    items_.civil.minutes_west = minutes_west;
    items_.civil.daylight = daylight;
    return true;
  }

  bool time_item() {
    if (take({number, colon, number, colon, number})) {
      set_time(value(0), value(2), value(4));
    } else if (take({number, colon, number})) {
      set_time(value(0), value(2), 0);
    } else if (sees({number, meridian}) && take({number})) {
      set_time(value(0), 0, 0);
    } else {
      return false;
    }
    if (take({meridian})) {
      items_.civil.meridian = value(0);
    } else if (take({signed_number})) {
      set_zone(-(value(0) / 100 * 60 + value(0) % 100), Daylight::off);
    }
    return true;
  }

  bool zone_item() {
    const bool daylight = take({zone, daylight_marker}) || take({daylight_zone});
    if (!daylight && !take({zone})) return false;
    ++items_.zones;
    return set_zone(value(0), daylight ? Daylight::on : Daylight::off);
  }

  /// A month and a day, in the year that the items have so far.
  bool set_day_of_year(Number month, Number day) {
    items_.date_without_year = true;
    return set_date(items_.civil.year, month, day);
  }

  bool date_item() {
    if (take({number, slash, number, slash, number})) return set_date(value(4), value(0), value(2));
    if (take({number, slash, number})) return set_day_of_year(value(0), value(2));
    if (take({number, signed_number, signed_number})) {
      return set_date(value(0), -value(1), -value(2));
    }
    if (take({number, month, signed_number})) return set_date(-value(2), value(1), value(0));
    if (take({month, number, comma, number})) return set_date(value(3), value(0), value(1));
    if (take({month, number})) return set_day_of_year(value(0), value(1));
    const bool time_follows =
        sees({number, month, number, colon}) || sees({number, month, number, meridian});
    if (!time_follows && take({number, month, number})) {
      return set_date(value(2), value(1), value(0));
    }
    return take({number, month}) && set_day_of_year(value(1), value(0));
  }

  /// A weekday's ordinal counts only where no date is given. So that no number is lost, digits
  /// after a date and before a weekday are read as they would be without it ("May 17 0800
  /// Saturday" is at 8:00), and digits before a weekday that a date follows make the parse fail.
  /// An ordinal word ("5/17 next monday") is the weekday's own and is set aside with it.
  bool weekday_item() {
    const bool number_of_date =
        sees({number, weekday}) && rest_.front().digits > 0 && items_.dates > 0;
    if (!take({weekday, comma}) && !take({weekday}) &&
        (number_of_date || !take({number, weekday}))) {
      return false;
    }
    const bool counted = taken_.front().kind == number;
    items_.ordinal = counted ? value(0) : 1;
    items_.ordinal_digits = counted && taken_.front().digits > 0;
    items_.weekday = value(counted ? 1 : 0);
    ++items_.weekdays;
    return true;
  }

  bool add_units(DateToken::Kind unit, Number& total) {
    if (take({number, unit}) || take({signed_number, unit})) {
      total += value(0) * value(1);
      return true;
    }
    if (!take({unit})) return false;
    total += value(0);
    return true;
  }

  bool relative_item() {
    if (!add_units(time_unit, items_.relative_seconds) &&
        !add_units(month_unit, items_.relative_months)) {
      return false;
    }
    if (take({ago})) {
      items_.relative_seconds = -items_.relative_seconds;
      items_.relative_months = -items_.relative_months;
    }
    ++items_.relatives;
    return true;
  }

  /// Four digits after a month and day, before any time of day, are that date's year ("Feb 29
  /// 2000"), not the time 20:00; but only a year that a date can have, so "May 17 1030" is 10:30.
  bool is_year_of_date(const DateToken& token) const {
    return items_.date_without_year && items_.times == 0 && token.digits == 4 &&
           within_years(token.value);
  }

  /// A year, a date as yyyymmdd, or a time as hh or hhmm.
  bool number_item() {
    if (!take({number})) return false;
    const Number n = value(0);
    if (is_year_of_date(taken_.front()) ||
        (items_.times > 0 && items_.dates > 0 && items_.relatives == 0)) {
      items_.civil.year = n;
      items_.date_without_year = false;
      return true;
    }
    if (n > 10000) return set_date(n / 10000, n / 100 % 100, n % 100);
    return n < 100 ? set_time(n, 0, 0) : set_time(n / 100, n % 100, 0);
  }

  std::span<const DateToken> rest_;
  std::span<const DateToken> taken_;
  DateItems& items_;
};

std::tm local_time(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

std::optional<Number> ToSeconds(const CivilTime& civil) {
  if (!within(civil.minute, 0, 59) || !within(civil.second, 0, 59)) return std::nullopt;
  if (!(civil.meridian ? within(civil.hour, 1, 12) : within(civil.hour, 0, 23))) {
    return std::nullopt;
  }
  const Number hour = civil.meridian ? civil.hour % 12 + *civil.meridian : civil.hour;
  return (hour * 60 + civil.minute) * 60 + civil.second;
}

std::optional<std::time_t> Convert(const CivilTime& civil) {
  const Number year = civil.year < 100 ? civil.year + 1900 : civil.year;
  const auto time_of_day = ToSeconds(civil);
  if (!time_of_day || !within_years(year) || !within(civil.month, 1, 12)) return std::nullopt;
  std::tm midnight{};
  midnight.tm_year = static_cast<int>(year) - 1900;
  midnight.tm_mon = static_cast<int>(civil.month) - 1;
  midnight.tm_mday = static_cast<int>(civil.day);
  if (!within(civil.day, 1, days_in_month(midnight.tm_year + 1900, midnight.tm_mon + 1))) {
    return std::nullopt;
  }
  const std::time_t time = timegm(&midnight) + civil.minutes_west * 60 + *time_of_day;
  const bool daylight = civil.daylight == Daylight::on ||
                        (civil.daylight == Daylight::maybe && local_time(time).tm_isdst > 0);
  return daylight ? time - seconds_per_hour : time;
}

/// `future`, moved to the hour that the local clock showed at `start`.
std::time_t DSTcorrect(std::time_t start, std::time_t future) {
  const auto hour = [](std::time_t time) { return (local_time(time).tm_hour + 1) % 24; };
  return future + (hour(start) - hour(future)) * seconds_per_hour;
}

/// A day that the other month lacks becomes its last.
std::optional<std::time_t> RelativeMonth(std::time_t start, Number months, Number minutes_west) {
  if (months == 0) return start;
  const std::tm local = local_time(start);
  const Number target = (local.tm_year + Number{1900}) * 12 + local.tm_mon + months;
  if (!within_years(target / 12)) return std::nullopt;
  const auto year = static_cast<int>(target / 12);
  const auto month = static_cast<int>(target % 12) + 1;
  const auto future = Convert({.year = year,
                               .month = month,
                               .day = std::min(local.tm_mday, days_in_month(year, month)),
                               .hour = local.tm_hour,
                               .minute = local.tm_min,
                               .second = local.tm_sec,
                               .minutes_west = minutes_west});
  if (!future) return std::nullopt;
  return DSTcorrect(start, *future);
}

/// The first such weekday is the coming one, today included; the last is the one before that.
std::time_t RelativeDate(std::time_t start, Number ordinal, Number weekday) {
  const Number days = (weekday - local_time(start).tm_wday + 7) % 7;
  const Number weeks = ordinal > 0 ? ordinal - 1 : ordinal;
  return DSTcorrect(start, start + (days + 7 * weeks) * seconds_per_day);
}

std::optional<std::time_t> starting_point(const DateItems& items, std::time_t now) {
  if (items.dates > 0 || items.times > 0 || items.weekdays > 0) return Convert(items.civil);
  if (items.relatives > 0) return now;
  const std::tm local = local_time(now);
  return now - ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec);
}

}  // namespace

std::optional<std::time_t> get_date(std::string_view text, std::time_t now) {
  const std::tm today = local_time(now);
  DateItems items{.civil = {.year = today.tm_year + 1900,
                            .month = today.tm_mon + 1,
                            .day = today.tm_mday,
                            .minutes_west = -today.tm_gmtoff / 60 + (today.tm_isdst > 0 ? 60 : 0)}};
  if (!DateParser(date_tokens(text), items).parse()) return std::nullopt;

  auto time = starting_point(items, now);
  if (!time) return std::nullopt;
  time = RelativeMonth(*time + items.relative_seconds, items.relative_months,
                       items.civil.minutes_west);
  if (time && items.weekdays > 0 && items.dates == 0) {
    time = RelativeDate(*time, items.ordinal, items.weekday);
  }
  if (!time || !within(*time, earliest_time, latest_time)) return std::nullopt;
  return *time == -1 ? 0 : *time;
}

std::string Make_Date(const std::string& text) {
  const auto time = get_date(text);
  if (!time) fatal("Can't parse date/time: %s", text.c_str());
  return date_from_time_t(*time);
}

}  // namespace zeb
