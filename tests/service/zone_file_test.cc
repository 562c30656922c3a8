// The zone file of a month folder: the day's line from the engine's zone (UTC and a zone three
// hours east), lines kept in date order with a day written again taking its new line, and the
// file written by the day files beside each closed day, once a day in each folder its files went
// to.
#include "engine/service/zone_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/service/day_files.h"
#include "tests/support/calendar.h"
#include "tests/support/memory_file_system.h"

namespace tolmo {
namespace {

using test::calendar;
using test::MemoryFileSystem;

// A zone three hours east of UTC all year: its calendar is UTC's moved by three hours.
class ThreeHoursEast : public TimeZone {
 public:
  tm toCalendar(time_t seconds) const override { return utcTimeZone().toCalendar(seconds + 10800); }
  time_t toSeconds(tm& t) const override { return utcTimeZone().toSeconds(t) - 10800; }
};

TEST(ZoneFileTest, TheDaysLineNamesTheZoneAndItsOffset) {
  const ThreeHoursEast east;
  EXPECT_EQ("2012-03-07 UTC +00:00\n", zoneLine(calendar(2012, 3, 7, 10), {"UTC", &utcTimeZone()}));
  EXPECT_EQ("2012-03-07 Europe/Moscow +03:00\n",
            zoneLine(calendar(2012, 3, 7, 23), {"Europe/Moscow", &east}));
  const struct {
    time_t offset;
    const char* text;
  } offsets[] = {{0, "+00:00"},     {10800, "+03:00"},  {-18000, "-05:00"},
                 {19800, "+05:30"}, {-34200, "-09:30"}, {50400, "+14:00"}};
  for (const auto& c : offsets) EXPECT_EQ(c.text, utcOffsetText(c.offset)) << c.offset;
}

TEST(ZoneFileTest, LinesStayInDateOrderAndADayWrittenAgainTakesItsNewLine) {
  const struct {
    const char* name;
    const char* content;
    const char* line;
    const char* merged;
  } cases[] = {
      {"empty", "", "2012-03-07 UTC +00:00\n", "2012-03-07 UTC +00:00\n"},
      {"later day", "2012-03-07 UTC +00:00\n", "2012-03-08 UTC +00:00\n",
       "2012-03-07 UTC +00:00\n2012-03-08 UTC +00:00\n"},
      {"earlier day", "2012-03-08 UTC +00:00\n", "2012-03-07 UTC +00:00\n",
       "2012-03-07 UTC +00:00\n2012-03-08 UTC +00:00\n"},
      {"same day", "2012-03-07 UTC +00:00\n2012-03-08 UTC +00:00\n",
       "2012-03-07 Europe/Moscow +03:00\n",
       "2012-03-07 Europe/Moscow +03:00\n2012-03-08 UTC +00:00\n"},
      {"between", "2012-03-06 UTC +00:00\n2012-03-08 UTC +00:00\n", "2012-03-07 UTC +00:00\n",
       "2012-03-06 UTC +00:00\n2012-03-07 UTC +00:00\n2012-03-08 UTC +00:00\n"},
      {"other lines kept, last without its end", "# zones\n2012-03-08 UTC +00:00",
       "2012-03-09 UTC +00:00\n", "# zones\n2012-03-08 UTC +00:00\n2012-03-09 UTC +00:00\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.merged, withZoneLine(c.content, c.line)) << c.name;
}

TEST(ZoneFileTest, EachClosedDayWritesItsLineBesideItsFiles) {
  MemoryFileSystem disk;
  std::ostringstream out;
  DayFiles files({"/a", "/b"}, out, disk);
  files.setZone({"UTC", &utcTimeZone()});
  for (int day : {8, 7}) {
    files.openDay(calendar(2012, 3, day, 10), day == 8 ? "08.03.2012" : "07.03.2012");
    files.closeDay();
  }
  std::string zone;
  for (const char* folder : {"/a", "/b"}) {
    ASSERT_TRUE(disk.read(std::string(folder) + "/brk1_2012_03/zone", 1000, &zone)) << folder;
    EXPECT_EQ("2012-03-07 UTC +00:00\n2012-03-08 UTC +00:00\n", zone) << folder;
  }
  EXPECT_EQ("", out.str());

  // Without a zone, no zone file.
  MemoryFileSystem other;
  DayFiles unzoned({"/c"}, out, other);
  unzoned.openDay(calendar(2012, 3, 7, 10), "07.03.2012");
  unzoned.closeDay();
  Entry entry;
  ASSERT_TRUE(other.look("/c/brk1_2012_03/zone", &entry));
  EXPECT_EQ(EntryKind::kNone, entry.kind);
}

TEST(ZoneFileTest, TheLocalZoneIsNamedByTz) {
  const char* before = std::getenv("TZ");
  const std::string saved = before != nullptr ? before : "";
  const struct {
    const char* tz;
    const char* name;
  } cases[] = {
      {"UTC", "UTC"}, {":Europe/Moscow", "Europe/Moscow"}, {"Asia/Kolkata", "Asia/Kolkata"}};
  for (const auto& c : cases) {
    setenv("TZ", c.tz, 1);
    EXPECT_EQ(c.name, localZoneName()) << c.tz;
  }
  if (before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

}  // namespace
}  // namespace tolmo
