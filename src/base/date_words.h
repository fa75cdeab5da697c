// The tokens of a free-form date.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zeb {

struct DateToken {
  enum class Kind {
    number,         ///< Without a sign, or an ordinal word.
    signed_number,  ///< Its value carries the sign.
    month,          ///< From 1.
    weekday,        ///< From 0 for Sunday.
    meridian,       ///< The hours that it adds.
    zone,           ///< Minutes west of UTC.
    daylight_zone,  ///< The same, for its standard time.
    daylight_marker,
    time_unit,   ///< Its seconds.
    month_unit,  ///< Its months.
    ago,
    colon,
    slash,
    comma,
    unusable,  ///< An unknown word or character, or a number too large.
  };

  Kind kind;
  std::int64_t value = 0;  ///< Never beyond the range of a 32-bit integer.
  int digits = 0;          ///< How many a number was written with.
};

std::vector<DateToken> date_tokens(std::string_view text);

}  // namespace zeb
