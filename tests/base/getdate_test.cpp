/*
 * Checks the reading of free-form dates against a fixed present, so that relative items have one
 * right answer. Each text goes through date_of, which gives the moment in UTC as a dotted date, or
 * `none` for a refusal. The scratch fixture also allows a run that ends the program to be
 * captured.
 */
#include "base/getdate.h"

#include <cstdlib>

#include "base/dates.h"
#include "support/scratch.h"

namespace zeb {
namespace {

using FreeFormDate = ScratchTest;

/// As seen on Wednesday, 31 January 2001, at 12:30:15 UTC.
std::string date_of(std::string_view text) {
  const auto time = get_date(text, *time_t_from_date("2001.01.31.12.30.15"));
  return time ? date_from_time_t(*time) : "none";
}

// Years before 2000 come out with two digits, hence `97.05.17`.
TEST_F(FreeFormDate, UnderstandsEveryKindOfItem) {
  // `ago` negates the relative items before it and none after it: `2 hours ago 1 day` is two hours
  // back and a day forward. A month from 31 January is cut to 28 February. After a date without a
  // year, 1997 and 2000 are years, but 1030 and 2039 are times, 10:30 and 20:39. A weekday beside
  // a date changes nothing; alone, `2 Saturday` passes 3 February and gives the 10th, and `next
  // monday` is likewise the second one, the 12th.
  for (const auto& [text, expected] : std::vector<std::pair<const char*, const char*>>{
           {"", "2001.01.31.00.00.00"},
           {"now", "2001.01.31.12.30.15"},
           {"Yesterday", "2001.01.30.12.30.15"},
           {"1 day 2 hours ago", "2001.01.30.10.30.15"},
           {"2 hours ago 1 day", "2001.02.01.10.30.15"},
           {"-3 mins", "2001.01.31.12.27.15"},
           {"1 month ago", "2000.12.31.12.30.15"},
           {"month", "2001.02.28.12.30.15"},
           {"1997-05-17", "97.05.17.00.00.00"},
           {"5/17/97", "97.05.17.00.00.00"},
           {"17-may-1997", "97.05.17.00.00.00"},
           {"May 17, 1997", "97.05.17.00.00.00"},
           {"(a (nested) remark) 19970517 (unclosed", "97.05.17.00.00.00"},
           {"May 17 10:00 1997", "97.05.17.10.00.00"},
           {"Feb 28 2000", "2000.02.28.00.00.00"},
           {"May 17 1997 10:00", "97.05.17.10.00.00"},
           {"5/17 1997", "97.05.17.00.00.00"},
           {"May 17 930", "2001.05.17.09.30.00"},
           {"May 17 1030", "2001.05.17.10.30.00"},
           {"5/17 2330", "2001.05.17.23.30.00"},
           {"May 17 1997 Saturday", "97.05.17.00.00.00"},
           {"5/17 1997 next monday", "97.05.17.00.00.00"},
           {"May 17 0800 Saturday", "2001.05.17.08.00.00"},
           {"May 17 2039 Saturday", "2001.05.17.20.39.00"},
           {"May 17 2 Saturday", "2001.05.17.02.00.00"},
           {"2 Saturday", "2001.02.10.00.00.00"},
           {"10:00 May 17 1997", "97.05.17.10.00.00"},
           {"17 Sept. 10:00", "2001.09.17.10.00.00"},
           {"29 feb. 2000", "2000.02.29.00.00.00"},
           {"10:30 p.m.", "2001.01.31.22.30.00"},
           {"12 am", "2001.01.31.00.00.00"},
           {"0930", "2001.01.31.09.30.00"},
           {"Thu, 5 Jun 1997 10:00:00 -0500", "97.06.05.15.00.00"},
           {"5 Jun 1997 10:00 +0130", "97.06.05.08.30.00"},
           {"10:00 e.s.t.", "2001.01.31.15.00.00"},
           {"10:00 est dst", "2001.01.31.14.00.00"},
           {"10:00 zp4", "2001.01.31.06.00.00"},
           {"10:00 k", "2001.01.31.20.00.00"},
           {"10:00 n", "2001.01.31.09.00.00"},
           {"wed", "2001.01.31.00.00.00"},
           {"tues.", "2001.02.06.00.00.00"},
           {"next monday", "2001.02.12.00.00.00"},
           {"last monday", "2001.01.29.00.00.00"},
       }) {
    // Zones are taken off to reach UTC: 10:00 at -0500 is 15:00, and at +0130 it is 08:30. `dst`
    // moves the zone by an hour, so `est dst` gives 14:00.
    EXPECT_EQ(date_of(text), expected) << text;
  }
}

// The year 4294969293 is 2^32 + 1997 and would pass for 1997 if it were cut to 32 bits. The huge
// counts likewise have to be refused rather than overflow, and a second date or zone is an error,
// not a replacement.
TEST_F(FreeFormDate, RefusesWhatNamesNoMoment) {
  for (const char* text :
       {"blah", "ago", "pm", "dst", "j", "13 pm", "25:00", "10:60", "29 Feb 1997", "1969-12-31",
        "2039-01-01", "5/17 5/18", "est pst", "1/1/4294969293", "99999999999999999999 days",
        "2000000000 fortnights", "2000000000 years", "100000 days ago", "2000000000 monday"}) {
    EXPECT_EQ(date_of(text), "none") << text;
  }
  // Four digits are a year only after a date that lacks one.
  for (const char* text : {"1997 May 17", "May 17 1997 1998"}) {
    EXPECT_EQ(date_of(text), "none") << text;
  }
  // Beside a date, digits before a weekday are read as without it, or refused.
  for (const char* text : {"May 17 97 Saturday", "2 Saturday May 17 1997", "0800 Saturday 5/17"}) {
    EXPECT_EQ(date_of(text), "none") << text;
  }
  // Unlike get_date, Make_Date does not return on a faulty text: it prints the message and exits
  // with status 1.
  EXPECT_EQ(capture([] { Make_Date("blah"); }),
            (Outcome{1, "", "zeb: Can't parse date/time: blah\n"}));
}

// The zone is five hours behind UTC, and four from the first Sunday in April to the last in
// October. The present is thus 07:30:15 local time, and six months on the same clock time is
// 11:30:15 UTC. The twelfth Sunday, 22 April, starts at 04:00 UTC for the same reason.
TEST_F(FreeFormDate, KeepsTheLocalClockAcrossDaylightSavingTime) {
  ::setenv("TZ", "EST5EDT,M4.1.0,M10.5.0", 1);
  ::tzset();
  EXPECT_EQ(date_of("10:00"), "2001.01.31.15.00.00");
  EXPECT_EQ(date_of("July 4 10:00"), "2001.07.04.14.00.00");
  EXPECT_EQ(date_of("6 months"), "2001.07.31.11.30.15");
  EXPECT_EQ(date_of("twelfth sunday"), "2001.04.22.04.00.00");
}

}  // namespace
}  // namespace zeb
