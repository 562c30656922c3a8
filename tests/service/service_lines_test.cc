// The wording of the service's log lines and status, worked by hand.
#include "engine/service/service_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/calendar.h"

namespace tolmo {
namespace {

using std::chrono::seconds;
using test::calendar;

// Each case shows that units run from hours down to the last one that is not zero, and any zero
// unit between is still named. So 3601 s is "1 h 0 min 1 s" and 3900 s stops at "1 h 5 min". Hours
// are never rolled into days: 90061 = 25·3600 + 60 + 1 gives "25 h 1 min 1 s". Zero seconds gives
// "0 s" rather than an empty text.
TEST(ServiceLines, DurationsNameHoursMinutesAndSecondsUpToTheLastThatIsNotZero) {
  const struct {
    long seconds;
    const char* text;
  } cases[] = {
      {0, "0 s"},          {45, "45 s"},
      {60, "1 min"},       {300, "5 min"},
      {330, "5 min 30 s"}, {3600, "1 h"},
      {3900, "1 h 5 min"}, {3601, "1 h 0 min 1 s"},
      {86400, "24 h"},     {90061, "25 h 1 min 1 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, durationText(seconds(c.seconds))) << c.seconds;
}

// An hour that is not the ending one always closes at :59:59, whatever the time of its last
// record. The second case's last record at 00:12:05 still gives 00:59:59. Only the ending hour
// closes at its last record, here 00:29:59. A count of one takes the singular "record" or "alarm".
TEST(ServiceLines, AnHourTalliesItsRecordsAndAlarms) {
  const struct {
    const char* name;
    HourTally tally;
    bool ending;
    const char* line;
  } cases[] = {
      {"a whole hour with one alarm",
       {calendar(2012, 3, 7, 23), calendar(2012, 3, 7, 23, 59, 59), 3600, 1},
       false,
       "Hour 2012.03.07_23:00:00 to 23:59:59: 3600 records taken, 1 alarm raised"},
      {"one record, several alarms",
       {calendar(2012, 3, 8, 0), calendar(2012, 3, 8, 0, 12, 5), 1, 3},
       false,
       "Hour 2012.03.08_00:00:00 to 00:59:59: 1 record taken, 3 alarms raised"},
      {"the hour the engine ends in",
       {calendar(2012, 3, 8, 0), calendar(2012, 3, 8, 0, 29, 59), 1800, 0},
       true,
       "Hour 2012.03.08_00:00:00 to 00:29:59, when the engine ends: 1800 records taken, 0 "
       "alarms raised"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.line, c.ending ? endingHourLine(c.tally) : hourLine(c.tally)) << c.name;
  }
}

// The day line shows the calendar date as dd.mm.yyyy, so the 05:04:09 time of day never appears.
// The files keep the order given, and a file of 0 bytes is still listed.
TEST(ServiceLines, AlarmAndDayWrittenLines) {
  EXPECT_EQ("Alarm raised at 2012.03.07_23:10:05: 10LAB10EK902_XQ01, stratification ...",
            alarmLine("2012.03.07_23:10:05", "10LAB10EK902_XQ01, stratification ..."));
  const std::vector<WrittenDayFile> files = {
      {"a/brk1_2012_03/brk1_2012_03_07_TolmoT.tol", 5120},
      {"a/brk1_2012_03/brk1_2012_03_07_TolmoT.dat", 10},
      {"b/brk1_2012_03/brk1_2012_03_07_TolmoT.tol.1", 0},
  };
  EXPECT_EQ(
      "Day 07.03.2012 written: a/brk1_2012_03/brk1_2012_03_07_TolmoT.tol 5120 bytes, "
      "a/brk1_2012_03/brk1_2012_03_07_TolmoT.dat 10 bytes, "
      "b/brk1_2012_03/brk1_2012_03_07_TolmoT.tol.1 0 bytes",
      dayWrittenLine(calendar(2012, 3, 7, 5, 4, 9), files));
}

// With a last stamp the warning names that record; with std::nullopt it says the wait has run
// since the engine started. 4320 s is rendered as 1 h 12 min.
TEST(ServiceLines, RecordsThatStayAwayAndComeAgain) {
  EXPECT_EQ(
      "No record has come for 5 min: the last record taken is 2012.03.07_23:59:59; the engine "
      "waits for its feeder",
      noDataLine(seconds(300), std::string("2012.03.07_23:59:59")));
  EXPECT_EQ(
      "No record has come for 1 h 5 min since the engine started; the engine waits for its "
      "feeder",
      noDataLine(seconds(3900), std::nullopt));
  EXPECT_EQ("Records come again after 1 h 12 min without one: 2012.03.08_01:12:00 is taken",
            dataAgainLine(seconds(4320), "2012.03.08_01:12:00"));
}

// A stay-away duration is put in front of the normal status with a semicolon. A count of 0 with no
// last record reads "waiting for the first record".
TEST(ServiceLines, StatusNamesTheLastRecordAndWhatStaysAway) {
  const std::string last = "2012.03.07_23:59:59";
  EXPECT_EQ("waiting for the first record", statusText(0, std::nullopt, std::nullopt));
  EXPECT_EQ("last record 2012.03.07_23:59:59, 86400 records",
            statusText(86400, last, std::nullopt));
  EXPECT_EQ("last record 2012.03.07_23:59:59, 1 record", statusText(1, last, std::nullopt));
  EXPECT_EQ("no record for over 5 min; last record 2012.03.07_23:59:59, 86400 records",
            statusText(86400, last, seconds(300)));
  EXPECT_EQ("no record for over 1 h 5 min; waiting for the first record",
            statusText(0, std::nullopt, seconds(3900)));
}

}  // namespace
}  // namespace tolmo
