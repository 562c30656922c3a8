#include "engine/service/record_gate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/calendar.h"

namespace tolmo {
namespace {

using test::utcStamp;

CTolmoInput at(const timespec& t) {
  CTolmoInput input{};
  input.time = t;
  return input;
}

const timespec kNine = utcStamp(2012, 3, 7, 9);

timespec later(long seconds) { return {kNine.tv_sec + seconds, 0}; }

// The records offered in turn and, after the end of the input, what the gate let through (as
// seconds after 09:00:00) and what it said.
struct Case {
  const char* name;
  std::vector<timespec> offered;
  std::vector<long> taken;
  std::string said;
};

TEST(RecordGateTest, TakesEveryRecordTimeOnceAndInOrder) {
  const Case cases[] = {
      {"in order", {later(0), later(1), later(2)}, {0, 1, 2}, ""},
      {"sub-second steps", {later(0), {kNine.tv_sec, 500000000}, later(1)}, {0, 0, 1}, ""},
      {"a record sent twice",
       {later(0), later(1), later(1), later(2)},
       {0, 1, 2},
       "Records not later than the last record taken, 2012.03.07_09:00:01, are not calculated: "
       "1 record, 2012.03.07_09:00:01\n"},
      {"a re-send of three",
       {later(0), later(1), later(2), later(0), later(1), later(2), later(3)},
       {0, 1, 2, 3},
       "Records not later than the last record taken, 2012.03.07_09:00:02, are not calculated: "
       "3 records, 2012.03.07_09:00:00 to 2012.03.07_09:00:02\n"},
      {"one record a day early",
       {later(0), later(-86400), later(1)},
       {0, 1},
       "Records not later than the last record taken, 2012.03.07_09:00:00, are not calculated: "
       "1 record, 2012.03.06_09:00:00\n"},
      {"one record a month ahead, then the old time line",
       {later(0), utcStamp(2012, 4, 7, 9), later(1)},
       {0, 1},
       "Record 2012.04.07_09:00:00 lies more than an hour after the record before it, "
       "2012.03.07_09:00:00, and the next record, 2012.03.07_09:00:01, does not confirm it: it is "
       "not calculated\n"},
      {"a gap of two hours, confirmed", {later(0), later(7200), later(7201)}, {0, 7200, 7201}, ""},
      {"a gap of exactly an hour is no jump", {later(0), later(3600)}, {0, 3600}, ""},
      {"a jump as the last record",
       {later(0), later(7200)},
       {0},
       "Record 2012.03.07_11:00:00 lies more than an hour after the record before it, "
       "2012.03.07_09:00:00, and no record follows to confirm it: it is not calculated\n"},
      {"years outside 1970 to 9999",
       {later(0), {253402300800, 0}, {-1, 0}, {kNine.tv_sec + 1, 1000000000}, later(1)},
       {0, 1},
       "Records dated outside the years 1970 to 9999 are not calculated: 3 records, time stamp "
       "253402300800 to 1331110801\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    RecordGate gate(utcTimeZone(), out);
    std::vector<long> taken;
    for (const timespec& t : c.offered) {
      EXPECT_TRUE(gate.offer(at(t), [&](const CTolmoInput& record) {
        taken.push_back(record.time.tv_sec - kNine.tv_sec);
        return true;
      }));
    }
    gate.finish();
    EXPECT_EQ(c.taken, taken);
    EXPECT_EQ(c.said, out.str());
  }
}

// A resumed state's last record is the gate's: nothing up to it is taken again.
TEST(RecordGateTest, GoesOnAfterTheResumedRecord) {
  std::ostringstream out;
  RecordGate gate(utcTimeZone(), out);
  gate.resumeAfter(later(5));
  std::vector<long> taken;
  for (long s = 4; s <= 7; ++s) {
    gate.offer(at(later(s)), [&](const CTolmoInput& record) {
      taken.push_back(record.time.tv_sec - kNine.tv_sec);
      return true;
    });
  }
  EXPECT_EQ((std::vector<long>{6, 7}), taken);
  EXPECT_EQ(
      "Records not later than the last record taken, 2012.03.07_09:00:05, are not calculated: 2 "
      "records, 2012.03.07_09:00:04 to 2012.03.07_09:00:05\n",
      out.str());
}

// A clock set back for good: the records are left out until they pass the last one taken, and
// a line comes at least once an hour's worth of records rather than only at the end.
TEST(RecordGateTest, AClockSetBackIsNamedWhileItLasts) {
  std::ostringstream out;
  RecordGate gate(utcTimeZone(), out);
  const auto take = [](const CTolmoInput&) { return true; };
  gate.offer(at(later(7200)), take);
  for (long s = 0; s < kLongestQuietRun; ++s) gate.offer(at(later(s)), take);
  EXPECT_EQ(
      "Records not later than the last record taken, 2012.03.07_11:00:00, are not calculated: "
      "3600 records, 2012.03.07_09:00:00 to 2012.03.07_09:59:59\n",
      out.str());
}

// A stop asked by the cycle stops the records offered with it: a confirmed held record that
// stops the engine takes the record after it no more.
TEST(RecordGateTest, AStopEndsTheRecordsOfferedTogether) {
  std::ostringstream out;
  RecordGate gate(utcTimeZone(), out);
  int taken = 0;
  const auto take = [&](const CTolmoInput&) { return ++taken < 2; };
  EXPECT_TRUE(gate.offer(at(later(0)), take));
  EXPECT_TRUE(gate.offer(at(later(7200)), take));
  EXPECT_FALSE(gate.offer(at(later(7201)), take));
  EXPECT_EQ(2, taken);
}

}  // namespace
}  // namespace tolmo
