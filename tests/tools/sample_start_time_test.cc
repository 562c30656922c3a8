// The start time of a sample archive: exactly "YYYY-MM-DDThh:mm:ss", a real date from 1970 on, a
// time of day within 00:00:00..23:59:59. The seconds of the valid cases are worked by hand from
// the days since 1970-01-01 (365 a year, one more for each leap year passed).
#include "tools/sample_start_time.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(SampleStartTime, ReadsValidTimesWithoutZoneOffset) {
  const struct {
    const char* text;
    time_t seconds;
  } cases[] = {
      {"1970-01-01T00:00:00", 0},
      // 2012-01-01 is day 42 * 365 + 10 leap days (1972..2008) = 15340; March 7 is day 66 of it.
      {"2012-03-07T23:00:00", (15340 + 66) * 86400L + 23 * 3600},
      {"2012-02-29T12:00:00", (15340 + 59) * 86400L + 12 * 3600},  // 2012 is a leap year
      {"2000-02-29T00:00:00", (10957 + 59) * 86400L},  // 2000: divisible by 400, a leap year
      // 2013-01-01 is day 15340 + 366 = 15706; December 31 is day 364 of it.
      {"2013-12-31T23:59:59", (15706 + 364) * 86400L + 86399},
      {"2012-04-30T00:00:00", (15340 + 120) * 86400L},  // the last day of April
  };
  for (const auto& c : cases) {
    const std::optional<time_t> parsed = parseSampleStartTime(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.seconds) << c.text;
  }
}

TEST(SampleStartTime, RefusesImpossibleDatesAndTimes) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"month 13 and day 45", "2012-13-45T00:00:00"},
      {"month 0", "2012-00-10T00:00:00"},
      {"day 0", "2012-03-00T00:00:00"},
      {"February 29 of a common year", "2013-02-29T00:00:00"},
      {"February 29 of a century not divisible by 400", "2100-02-29T00:00:00"},
      {"February 30 of a leap year", "2012-02-30T00:00:00"},
      {"April 31", "2012-04-31T00:00:00"},
      {"before 1970", "1969-12-31T23:59:59"},
      {"1900, below the range", "1900-02-28T00:00:00"},
      {"hour 24", "2012-03-07T24:00:00"},
      {"minute 60", "2012-03-07T23:60:00"},
      {"second 60", "2012-03-07T23:59:60"},
  };
  for (const auto& c : cases) EXPECT_FALSE(parseSampleStartTime(c.text)) << c.name;
}

TEST(SampleStartTime, RefusesAnythingButTheExactLayout) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"empty", ""},
      {"date only", "2012-03-07"},
      {"one-digit month", "2012-3-07T23:00:00"},
      {"a zone after it", "2012-03-07T23:00:00Z"},
      {"fractions of a second", "2012-03-07T23:00:00.5"},
      {"a blank for the T", "2012-03-07 23:00:00"},
      {"a lower-case t", "2012-03-07t23:00:00"},
      {"slashes", "2012/03/07T23:00:00"},
      {"a sign in the year", "+012-03-07T23:00:00"},
      {"a sign in the hour", "2012-03-07T-1:00:00"},
      {"a blank in the seconds", "2012-03-07T23:00: 0"},
      {"a leading blank", " 2012-03-07T23:00:0"},
      {"a letter for a digit", "2012-03-O7T23:00:00"},
  };
  for (const auto& c : cases) EXPECT_FALSE(parseSampleStartTime(c.text)) << c.name;
}

}  // namespace
}  // namespace tolmo
