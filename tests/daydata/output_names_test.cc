// The names of the output folder's files: what the engine writes by them, and which names the
// readers take for a day file, a month folder or a page folder (and which they pass by: a
// temporary file, a copy of a running file, another unit's or a malformed date).
#include "engine/daydata/output_names.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/daydata/zone_line.h"

namespace tolmo {
namespace {

tm dayOf(int year, int month, int day) {
  tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  return date;
}

TEST(OutputNamesTest, TheEngineWritesByTheseNames) {
  const tm day = dayOf(2012, 3, 7);
  EXPECT_EQ("brk1_2012_03", monthFolderName(day));
  EXPECT_EQ("brk1_2012_03_07", dayStem(day));
  EXPECT_EQ("brk1_2012_03_07_TolmoT.tol", dayFileName(dayStem(day), DayFileKind::kReport));
  EXPECT_EQ("brk1_2012_03_07_TolmoT.dat", dayFileName(dayStem(day), DayFileKind::kData));
  EXPECT_EQ("brk1_2012_03_07_TolmoT.running.dat",
            dayFileName(dayStem(day), DayFileKind::kData, true));
  EXPECT_EQ("brk1_2012_03_07_TolmoT.running.tol", runningName("brk1_2012_03_07_TolmoT.tol"));
  EXPECT_EQ("brk1_2012_03_07_TolmoT.dat.2", copyName("brk1_2012_03_07_TolmoT.dat", 2));
  EXPECT_EQ("brk1_0999_01_01", dayStem(dayOf(999, 1, 1)));
}

// Only a day the month has is a day: the listing and the pages take the date as a calendar date.
TEST(OutputNamesTest, DaysOfTheMonthByTheCalendar) {
  const struct {
    const char* name;
    bool day_file;
  } cases[] = {
      {"brk1_2012_02_29_TolmoT.dat", true},   // a leap year
      {"brk1_2000_02_29_TolmoT.dat", true},   // every 400 years
      {"brk1_1900_02_29_TolmoT.dat", false},  // not every 100 years
      {"brk1_2011_02_29_TolmoT.dat", false}, {"brk1_2012_02_30_TolmoT.running.dat", false},
      {"brk1_2012_04_31_TolmoT.tol", false}, {"brk1_2012_04_30_TolmoT.tol", true},
      {"brk1_2012_12_31_TolmoT.dat", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.day_file, parseDayFileName(c.name).has_value()) << c.name;
}

TEST(OutputNamesTest, DayFileNamesReadBack) {
  struct Case {
    const char* name;
    bool day_file;
    DayFileKind kind;
    bool running;
    int copy;
  } const cases[] = {
      {"brk1_2012_03_07_TolmoT.tol", true, DayFileKind::kReport, false, 0},
      {"brk1_2012_03_07_TolmoT.dat", true, DayFileKind::kData, false, 0},
      {"brk1_2012_03_07_TolmoT.dat.1", true, DayFileKind::kData, false, 1},
      {"brk1_2012_03_07_TolmoT.tol.12", true, DayFileKind::kReport, false, 12},
      {"brk1_2012_03_07_TolmoT.running.dat", true, DayFileKind::kData, true, 0},
      {"brk1_2012_03_07_TolmoT.running.tol", true, DayFileKind::kReport, true, 0},
      // Not a day file: a copy of a running file, temporary names, copy numbers that no copy
      // takes, dates out of shape, another unit, another suffix.
      {"brk1_2012_03_07_TolmoT.running.dat.1", false, {}, false, 0},
      {"brk1_2012_03_07_TolmoT.dat.tmp", false, {}, false, 0},
      {"brk1_2012_03_07_TolmoT.dat.1.tmp", false, {}, false, 0},
      {"brk1_2012_03_07_TolmoT.running.dat.tmp", false, {}, false, 0},
      {"brk1_2012_03_07_TolmoT.dat.0", false, {}, false, 0},
      {"brk1_2012_03_07_TolmoT.dat.01", false, {}, false, 0},
      {"brk1_2012_03_07_TolmoT.dat.", false, {}, false, 0},
      {"brk1_2012_13_07_TolmoT.dat", false, {}, false, 0},
      {"brk1_2012_03_00_TolmoT.dat", false, {}, false, 0},
      {"brk1_2012_03_32_TolmoT.dat", false, {}, false, 0},
      {"brk1_2012_3_07_TolmoT.dat", false, {}, false, 0},
      {"brk2_2012_03_07_TolmoT.dat", false, {}, false, 0},
      {"brk1_2012_03_07_TolmoT.csv", false, {}, false, 0},
      {"brk1_2012_03_07.dat", false, {}, false, 0},
  };
  for (const Case& c : cases) {
    const auto parsed = parseDayFileName(c.name);
    ASSERT_EQ(c.day_file, parsed.has_value()) << c.name;
    if (!parsed) continue;
    EXPECT_EQ(2012, parsed->date.year) << c.name;
    EXPECT_EQ(3, parsed->date.month) << c.name;
    EXPECT_EQ(7, parsed->date.day) << c.name;
    EXPECT_EQ(c.kind, parsed->kind) << c.name;
    EXPECT_EQ(c.running, parsed->running) << c.name;
    EXPECT_EQ(c.copy, parsed->copy) << c.name;
  }
}

TEST(OutputNamesTest, MonthAndPageFoldersReadBack) {
  const auto month = parseMonthFolderName("brk1_2012_03");
  ASSERT_TRUE(month);
  EXPECT_EQ(2012, month->year);
  EXPECT_EQ(3, month->month);
  for (const char* other : {"brk1_2012_03_07", "brk1_2012_3", "brk1_2012_00", "overview", ""}) {
    EXPECT_FALSE(parseMonthFolderName(other)) << other;
  }

  const auto page = parseChartsFolderName("brk1_2012_03_07_charts");
  ASSERT_TRUE(page);
  EXPECT_EQ(7, page->date.day);
  EXPECT_FALSE(page->running);
  const auto running = parseChartsFolderName("brk1_2012_03_08_running_charts");
  ASSERT_TRUE(running);
  EXPECT_EQ(8, running->date.day);
  EXPECT_TRUE(running->running);
  for (const char* other : {"brk1_2012_03_07_chart", "brk1_2012_03_07", "brk1_2012_03_charts",
                            "brk1_2012_03_07_charts_old"}) {
    EXPECT_FALSE(parseChartsFolderName(other)) << other;
  }
}

TEST(OutputNamesTest, ZoneLinesReadBackAsWritten) {
  EXPECT_EQ("2012-03-07", isoDate({2012, 3, 7}));
  const ZoneLine moscow{"2012-03-08", "Europe/Moscow", "+03:00"};
  EXPECT_EQ("2012-03-08 Europe/Moscow +03:00\n", zoneLineText(moscow));
  for (const char* text : {"2012-03-08 Europe/Moscow +03:00", "2012-03-08 Europe/Moscow +03:00\n",
                           "2012-03-08 Europe/Moscow +03:00\r\n"}) {
    const auto parsed = parseZoneLine(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(moscow.date, parsed->date) << text;
    EXPECT_EQ(moscow.name, parsed->name) << text;
    EXPECT_EQ(moscow.utc_offset, parsed->utc_offset) << text;
  }
  for (const char* other : {"2012-03-08 Europe/Moscow 03:00", "2012-3-08 UTC +00:00",
                            "2012-03-08 UTC", "# zones", "2012-03-08 Europe Moscow +03:00", ""}) {
    EXPECT_FALSE(parseZoneLine(other)) << other;
  }
}

}  // namespace
}  // namespace tolmo
