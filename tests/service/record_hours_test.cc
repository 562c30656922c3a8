// The tally of each hour of record time.
#include "engine/service/record_hours.h"

#include <gtest/gtest.h>

#include "tests/support/calendar.h"

namespace tolmo {
namespace {

using test::utcStamp;

std::string said(const std::optional<HourTally>& tally, bool ending = false) {
  if (!tally) return "nothing";
  return ending ? endingHourLine(*tally) : hourLine(*tally);
}

// An hour ends with the first record of a later one, whatever lies between; the alarms count
// in the hour of the record that raised them; the hour the engine ends in is told once.
TEST(RecordHours, EachHourIsToldWhenARecordOfALaterHourIsTaken) {
  RecordHours hours(utcTimeZone());
  EXPECT_EQ("nothing", said(hours.taken(utcStamp(2012, 3, 7, 22, 59, 58))));
  hours.alarmRaised();
  EXPECT_EQ("nothing", said(hours.taken(utcStamp(2012, 3, 7, 22, 59, 59, 999999999))));
  EXPECT_EQ("Hour 2012.03.07_22:00:00 to 22:59:59: 2 records taken, 1 alarm raised",
            said(hours.taken(utcStamp(2012, 3, 7, 23))));
  hours.alarmRaised();
  hours.alarmRaised();
  // Midnight, then a gap of hours without a record: no line for them.
  EXPECT_EQ("Hour 2012.03.07_23:00:00 to 23:59:59: 1 record taken, 2 alarms raised",
            said(hours.taken(utcStamp(2012, 3, 8, 0, 0, 0))));
  EXPECT_EQ("Hour 2012.03.08_00:00:00 to 00:59:59: 1 record taken, 0 alarms raised",
            said(hours.taken(utcStamp(2012, 3, 8, 4, 29, 59))));
  EXPECT_EQ(
      "Hour 2012.03.08_04:00:00 to 04:29:59, when the engine ends: 1 record taken, 0 "
      "alarms raised",
      said(hours.end(), true));
  EXPECT_EQ("nothing", said(hours.end()));
}

TEST(RecordHours, AnEngineEndingWithoutARecordHasNoHour) {
  RecordHours hours(utcTimeZone());
  hours.alarmRaised();
  EXPECT_EQ("nothing", said(hours.end()));
}

}  // namespace
}  // namespace tolmo
