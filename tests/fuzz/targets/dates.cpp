// A date as a user, a server, an RCS file or an entry may give it.
#include "base/dates.h"

#include "base/getdate.h"
#include "fuzz/harness.h"
#include "rcs/keywords.h"
#include "rcs/lookup.h"
#include "workdir/time_stamp.h"

namespace zeb {

void fuzz_dates(std::string_view input) {
  constexpr std::time_t now = 1'000'000'000;
  const std::string text(input);
  printable_date(input);
  assert(RCS_datecmp(input, input) == 0);
  for (const auto moment : {get_date(input, now), time_t_from_date(input), time_of_stamp(text)}) {
    if (!moment) continue;
    stamp_of_time(*moment);
    date_from_time_t(*moment);
  }
  assert(time_t_from_date(Make_Date(text)));
}

}  // namespace zeb
