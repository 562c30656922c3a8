#include "engine/runtime/report_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

#include "tests/support/calendar.h"

namespace tolmo {

namespace {

using test::calendar;

// The calendar time with its seconds field set as given, out of range included.
tm withSeconds(tm t, int seconds) {
  t.tm_sec = seconds;
  return t;
}

using test::utcStamp;

// A zone a fixed number of seconds east of UTC, without daylight-saving changes.
class FixedOffsetZone : public TimeZone {
 public:
  explicit FixedOffsetZone(long offset) : offset_(offset) {}
  tm toCalendar(time_t seconds) const override {
    return utcTimeZone().toCalendar(seconds + offset_);
  }
  time_t toSeconds(tm& t) const override { return utcTimeZone().toSeconds(t) - offset_; }

 private:
  long offset_;
};

// Every test runs its clock in UTC unless it gives it another zone.
class ReportManagerTest : public testing::Test {
 protected:
  CReportManager clock_{utcTimeZone()};
};

TEST_F(ReportManagerTest, StartsAtTheWallClock) {
  const time_t before = time(nullptr);
  CReportManager clock(utcTimeZone());
  const time_t after = time(nullptr);
  EXPECT_GE(clock.getCurrentTimeT(), before);
  EXPECT_LE(clock.getCurrentTimeT(), after);
}

// The clock starts at the wall clock, but a replayed record of another day is the first
// record, not a change of day: it must not switch the day files at once.
TEST_F(ReportManagerTest, FirstRecordIsNoChangeOfDay) {
  clock_.updateCurrentTime(utcStamp(2012, 3, 7, 5, 0, 0));
  EXPECT_FALSE(clock_.isTime2ChangeReport());
  clock_.updateCurrentTime(utcStamp(2012, 3, 8, 5, 0, 0));
  EXPECT_TRUE(clock_.isTime2ChangeReport());
}

TEST_F(ReportManagerTest, MidnightChangesTheDayOnce) {
  clock_.updateCurrentTime(utcStamp(2012, 3, 7, 23, 59, 59));
  EXPECT_EQ(clock_.getSecondFromStartDay(), 86399);

  clock_.updateCurrentTime(utcStamp(2012, 3, 8, 0, 0, 0));
  EXPECT_TRUE(clock_.isTime2ChangeReport());
  EXPECT_EQ(clock_.getSecondFromStartDay(), 0);

  clock_.updateCurrentTime(utcStamp(2012, 3, 8, 0, 0, 1));
  EXPECT_FALSE(clock_.isTime2ChangeReport());
  EXPECT_EQ(clock_.getSecondFromStartDay(), 1);
}

// A change of day is a change of the calendar date: day, month or year.
TEST_F(ReportManagerTest, DayChangeIsAChangeOfTheCalendarDate) {
  struct Case {
    const char* name;
    timespec previous;
    timespec current;
    bool changed;
  } cases[] = {
      {"31 Jan -> 31 Mar", utcStamp(2012, 1, 31, 12, 0, 0), utcStamp(2012, 3, 31, 12, 0, 0), true},
      {"31 Jan -> 1 Feb", utcStamp(2012, 1, 31, 12, 0, 0), utcStamp(2012, 2, 1, 12, 0, 0), true},
      {"7 Mar 2012 -> 7 Mar 2013", utcStamp(2012, 3, 7, 8, 0, 0), utcStamp(2013, 3, 7, 8, 0, 0),
       true},
      {"7 Mar 2012 -> 7 Apr 2012", utcStamp(2012, 3, 7, 8, 0, 0), utcStamp(2012, 4, 7, 9, 0, 0),
       true},
      {"backwards 8 Mar -> 7 Mar", utcStamp(2012, 3, 8, 0, 0, 0), utcStamp(2012, 3, 7, 23, 59, 59),
       true},
      {"00:00:00 -> 23:59:59 same day", utcStamp(2012, 3, 7, 0, 0, 0),
       utcStamp(2012, 3, 7, 23, 59, 59), false},
  };
  for (const Case& c : cases) {
    CReportManager clock(utcTimeZone());
    clock.updateCurrentTime(c.previous);
    clock.updateCurrentTime(c.current);
    EXPECT_EQ(clock.isTime2ChangeReport(), c.changed) << c.name;
  }
}

TEST_F(ReportManagerTest, FormatsTheCurrentRecordTime) {
  const timespec record = utcStamp(2012, 3, 7, 5, 4, 9, 500000000);
  clock_.updateCurrentTime(record);

  EXPECT_EQ(clock_.getTime4Report(), "2012.03.07_05:04:09");
  EXPECT_EQ(clock_.getTime4PlotFile(), "07.03.2012");
  EXPECT_EQ(clock_.getSecondFromStartDay(), 18249);  // 5 * 3600 + 4 * 60 + 9
  EXPECT_EQ(clock_.getTime4Plot(), "18249.5");
  EXPECT_EQ(clock_.getCurrentTimeT(), record.tv_sec);
  const tm now = clock_.getCurrentTime();
  EXPECT_EQ(now.tm_year, 112);
  EXPECT_EQ(now.tm_mon, 2);
  EXPECT_EQ(now.tm_mday, 7);
}

// Seconds of the day plus the fraction, in nine significant digits without trailing zeros.
TEST_F(ReportManagerTest, PlotTimeHasNineSignificantDigits) {
  struct Case {
    int hour, minute, second;
    long nanoseconds;
    const char* expected;
  } cases[] = {
      {0, 0, 0, 0, "0"},
      {0, 0, 1, 500000000, "1.5"},
      {5, 4, 9, 500000000, "18249.5"},
      {10, 0, 0, 0, "36000"},
      {23, 59, 59, 123456789, "86399.1235"},
      {23, 59, 59, 999999999, "86400"},
  };
  for (const Case& c : cases) {
    clock_.updateCurrentTime(utcStamp(2012, 3, 7, c.hour, c.minute, c.second, c.nanoseconds));
    EXPECT_EQ(clock_.getTime4Plot(), c.expected) << c.expected;
  }
}

// 21:00:00 UTC is midnight in a zone three hours east: the day changes there, not at UTC
// midnight, and every format shows the time of the clock's zone.
TEST_F(ReportManagerTest, UsesItsTimeZone) {
  const FixedOffsetZone three_hours_east(3 * 3600);
  CReportManager clock(three_hours_east);
  clock.updateCurrentTime(utcStamp(2012, 3, 7, 20, 59, 59));
  EXPECT_EQ(clock.getTime4Report(), "2012.03.07_23:59:59");

  const timespec local_midnight = utcStamp(2012, 3, 7, 21, 0, 0, 250000000);
  clock.updateCurrentTime(local_midnight);
  EXPECT_TRUE(clock.isTime2ChangeReport());
  EXPECT_EQ(clock.getSecondFromStartDay(), 0);
  EXPECT_EQ(clock.getTime4Report(), "2012.03.08_00:00:00");
  EXPECT_EQ(clock.getTime4PlotFile(), "08.03.2012");
  EXPECT_EQ(clock.getTime4Plot(), "0.25");
  EXPECT_EQ(clock.getCurrentTimeT(), local_midnight.tv_sec);

  clock.updateCurrentTime(utcStamp(2012, 3, 7, 23, 59, 59));  // 02:59:59 three hours east
  EXPECT_FALSE(clock.isTime2ChangeReport());
  EXPECT_EQ(clock.getSecondFromStartDay(), 2 * 3600 + 59 * 60 + 59);
}

// The engine's zone is the process's: the only test that sets the process zone, and it puts
// it back.
TEST(LocalTimeZone, FollowsTheProcessZone) {
  std::optional<std::string> saved;
  if (const char* tz = getenv("TZ")) saved = tz;
  setenv("TZ", "MSK-3", 1);
  tzset();
  const tm local = localTimeZone().toCalendar(utcStamp(2012, 3, 7, 21, 0, 0).tv_sec);
  tm copy = local;
  const time_t back = localTimeZone().toSeconds(copy);
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(8, local.tm_mday);
  EXPECT_EQ(0, local.tm_hour);
  EXPECT_EQ(utcStamp(2012, 3, 7, 21, 0, 0).tv_sec, back);
}

TEST(Sec2FormatDate, WritesHoursMinutesSecondsInWidthTwo) {
  struct Case {
    long seconds;
    const char* expected;
  } cases[] = {
      {0, "00:00:00"},     {59, "00:00:59"},    {60, "00:01:00"},      {3725, "01:02:05"},
      {86399, "23:59:59"}, {90000, "25:00:00"}, {360000, "100:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sec2FormatDate(c.seconds), c.expected) << c.seconds;
  }
}

TEST(GetTime4Report, PadsEachFieldAndWritesWiderYearsWhole) {
  struct Case {
    tm time;
    const char* expected;
  } cases[] = {
      {calendar(2012, 3, 7, 5, 4, 9), "2012.03.07_05:04:09"},
      {calendar(2013, 12, 31, 23, 59, 59), "2013.12.31_23:59:59"},
      {calendar(900, 1, 2, 3, 4, 5), "0900.01.02_03:04:05"},
      {calendar(10000, 1, 1, 0, 0, 0), "10000.01.01_00:00:00"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(GetTime4Report(c.time), c.expected) << c.expected;
  }
}

TEST_F(ReportManagerTest, DiffTimeIsLaterMinusEarlierInSeconds) {
  struct Case {
    const char* name;
    tm later;
    tm earlier;
    double seconds;
  } cases[] = {
      {"one second over midnight", calendar(2012, 3, 8, 0, 0, 0), calendar(2012, 3, 7, 23, 59, 59),
       1},
      {"earlier first is negative", calendar(2012, 3, 7, 23, 59, 59), calendar(2012, 3, 8, 0, 0, 0),
       -1},
      {"over 29 February", calendar(2012, 3, 1, 0, 0, 0), calendar(2012, 2, 28, 0, 0, 0), 172800},
      {"fields out of range are normalised", withSeconds(calendar(2012, 3, 7), 90),
       calendar(2012, 3, 7, 0, 0, 0), 90},
  };
  for (Case& c : cases) {
    EXPECT_EQ(DiffTime(c.later, c.earlier, utcTimeZone()), c.seconds) << c.name;
  }
}

}  // namespace

}  // namespace tolmo
