/*
 * Checks the day-data store of a task: the dead band test, identity and the result set chosen by
 * kind, setpoints, the thinning of samples with its held-back and forced points, verification
 * mode, the carry-over of a held-back sample into the next day, the byte layout of a written
 * block, and copying. Tests build their tasks the way a module does, through Task or RunAll. They
 * read back the seconds of the stored records with Times and compare written blocks as hex text.
 * Each sequence lists, per sample, what add must answer and, at the end, the seconds stored.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/daydata/NagrMCPResidual.h"
#include "engine/daydata/PulseCycle.h"
#include "engine/daydata/StratifResidual.h"
#include "engine/daydata/TaskResult.h"
#include "engine/daydata/TemperatureTaskResult.h"
#include "engine/daydata/TimeInterval.h"
#include "engine/daydata/TolmoDumpData.h"
#include "engine/daydata/TolmoTaskDayData.h"
#include "engine/runtime/time_zone.h"
#include "tests/support/bytes.h"
#include "tests/support/calendar.h"
#include "tests/support/day_file_bytes.h"

namespace tolmo {

namespace {

using test::calendar;
using test::DayFileBytes;
using test::hex;
using test::toHex;

// NaN is used both as a sample value and as a setpoint; no comparison involving it counts as a
// change.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Seconds of the stored records in storage order; a sample stored twice appears twice.
std::vector<int> Times(const CTolmoTaskDayData& data) {
  std::vector<int> times;
  for (const CTolmoDataRecord& record : data.get_Records()) times.push_back(record.m_time);
  return times;
}

// The write must succeed. A failure is reported here, and the hex of whatever was written is still
// returned.
std::string Block(const CTolmoTaskDayData& data) {
  std::ostringstream out;
  EXPECT_TRUE(data.Write(&out));
  return toHex(out.str());
}

// A task as its module sets it up: kind, number, value count, default setpoints; verification
// mode off.
CTolmoTaskDayData Task(TolmoTaskType kind, int id, int value_count) {
  CTolmoTaskDayData data(kind);
  data.m_id = id;
  data.m_valueCount = value_count;
  // Called after m_valueCount is set, so there is one default setpoint of 1.0 per value.
  data.set_Ustav();
  return data;
}

// The verification profile as the engine builds it: steps from second 3600 on, base value 0.
CTimeIntervalArray VerificationProfile() {
  CTimeIntervalArray profile;
  profile.initData(3600, 0.0);
  return profile;
}

// ---------------------------------------------------------------------------------------------
// Dead band

TEST(CheckUstav4ChartTest, ChangeMustExceedTheSetpointMagnitudePlusTolerance) {
  // The cases bracket the tolerance. A move of the setpoint's magnitude plus 0.000005 or plus
  // 0.00001 is no change, while plus 0.00002 is. A NaN in any of the three arguments is never a
  // change.
  struct Case {
    double previous;
    double current;
    double ustav;
    bool changed;
  } const cases[] = {
      {10.0, 11.0, 1.0, false},                                     // 1.0 is not above 1.00001
      {10.0, 11.00002, 1.0, true},  {10.0, 11.000005, 1.0, false},  // within the tolerance
      {10.0, 8.99998, 1.0, true},                                   // either direction
      {10.0, 11.0, -1.0, false},  // the setpoint's magnitude counts
      {10.0, 11.00002, -1.0, true}, {0.0, 0.00002, 0.0, true},     {0.0, 0.00001, 0.0, false},
      {kNaN, 11.00002, 1.0, false}, {10.0, kNaN, 1.0, false},      {10.0, 100.0, kNaN, false},
      {kNaN, kNaN, 1.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.changed, CheckUstav4Chart(c.previous, c.current, c.ustav))
        << c.previous << " -> " << c.current << " with " << c.ustav;
  }
}

// ---------------------------------------------------------------------------------------------
// Task identity, setpoints and the result set by kind

TEST(DayDataTest, NewTaskIsEmptyAndClearForgetsTheIdentity) {
  // A new task has only its kind; name, number, value count, texts, records and setpoints all
  // start empty.
  CTolmoTaskDayData data(TaskTypeStratification);
  EXPECT_EQ(TaskTypeStratification, data.m_taskType);
  EXPECT_EQ("", data.m_name);
  EXPECT_EQ(0, data.m_id);
  EXPECT_EQ(0, data.m_valueCount);
  EXPECT_TRUE(data.m_textList.empty());
  EXPECT_TRUE(data.get_Records().empty());
  EXPECT_TRUE(data.get_Ustav().empty());

  data.m_name = "Патрубок впрыска в КД";
  data.m_id = 9;
  data.m_valueCount = 3;
  data.m_textList = {"a", "b"};
  // clear resets the kind to TaskTypeNone as well, unlike clearData further down, which keeps the
  // identity.
  data.clear();
  EXPECT_EQ(TaskTypeNone, data.m_taskType);
  EXPECT_EQ("", data.m_name);
  EXPECT_EQ(0, data.m_id);
  EXPECT_EQ(0, data.m_valueCount);
  EXPECT_TRUE(data.m_textList.empty());
}

TEST(DayDataTest, TasksAreEqualByKindAndNumber) {
  CTolmoTaskDayData a = Task(TaskTypePulse, 4, 1);
  CTolmoTaskDayData b = Task(TaskTypePulse, 4, 2);
  a.m_name = "первая";
  b.m_name = "вторая";
  // Equality looks at kind and number only; a different name or value count does not matter.
  EXPECT_TRUE(a == b);
  CTolmoTaskDayData other_number = Task(TaskTypePulse, 5, 1);
  EXPECT_FALSE(a == other_number);
  CTolmoTaskDayData other_kind = Task(TaskTypeStratification, 4, 1);
  EXPECT_FALSE(a == other_kind);
}

TEST(DayDataTest, ResultSetFollowsTheKind) {
  // Kinds 2, 3 and 5 get their own result sets. Every other kind, including 0, 4, 6 and -1, gets a
  // pulsation set, while m_taskType keeps the number exactly as given.
  struct Case {
    int kind;
    TolmoTaskType result_kind;
  } const cases[] = {
      {0, TaskTypePulse},   {1, TaskTypePulse},  {2, TaskTypeStratification},
      {3, TaskTypeNagrMCP}, {4, TaskTypePulse},  {5, TaskTypeTemperature},
      {6, TaskTypePulse},   {-1, TaskTypePulse},
  };
  for (const Case& c : cases) {
    CTolmoTaskDayData data(static_cast<TolmoTaskType>(c.kind));
    ASSERT_NE(nullptr, data.get_Result()) << c.kind;
    EXPECT_EQ(c.result_kind, data.get_Result()->get_TaskType()) << c.kind;
    EXPECT_EQ(c.kind, static_cast<int>(data.m_taskType));
  }
  // The dynamic casts check the concrete result classes, not just the kind that get_TaskType
  // reports.
  CTolmoTaskDayData stratif(TaskTypeStratification);
  EXPECT_NE(nullptr, dynamic_cast<CStratifTaskResult*>(stratif.get_Result()));
  CTolmoTaskDayData mcp(TaskTypeNagrMCP);
  EXPECT_NE(nullptr, dynamic_cast<CNagrMCPTaskResult*>(mcp.get_Result()));
  CTolmoTaskDayData temperature(TaskTypeTemperature);
  EXPECT_NE(nullptr, dynamic_cast<CTemperatureTaskResult*>(temperature.get_Result()));
  CTolmoTaskDayData pulse(static_cast<TolmoTaskType>(4));
  EXPECT_NE(nullptr, dynamic_cast<CPulseTaskResult*>(pulse.get_Result()));
}

TEST(DayDataTest, SetpointsOnePerValue) {
  CTolmoTaskDayData data(TaskTypeStratification);
  data.m_valueCount = 3;
  data.set_Ustav();
  // The default is 1.0 for each of the m_valueCount values.
  EXPECT_EQ((std::vector<double>{1.0, 1.0, 1.0}), data.get_Ustav());

  EXPECT_TRUE(data.set_Ustav({0.5, -2.0, 3.0}));
  EXPECT_EQ((std::vector<double>{0.5, -2.0, 3.0}), data.get_Ustav());
  // A list is taken only when its length equals the value count; a refused list leaves the earlier
  // setpoints in place.
  EXPECT_FALSE(data.set_Ustav({7.0, 7.0}));
  EXPECT_FALSE(data.set_Ustav({7.0, 7.0, 7.0, 7.0}));
  EXPECT_FALSE(data.set_Ustav(std::vector<double>()));
  EXPECT_EQ((std::vector<double>{0.5, -2.0, 3.0}), data.get_Ustav());

  // The default replaces whatever was set.
  data.set_Ustav();
  EXPECT_EQ((std::vector<double>{1.0, 1.0, 1.0}), data.get_Ustav());

  // A count of zero or below gives no setpoints at all.
  for (int count : {0, -2}) {
    CTolmoTaskDayData none(TaskTypePulse);
    none.m_valueCount = count;
    none.set_Ustav();
    EXPECT_TRUE(none.get_Ustav().empty()) << count;
  }
}

TEST(DayDataTest, SamplesThatDoNotFitAreRefused) {
  CTolmoTaskDayData no_values(TaskTypePulse);
  no_values.set_Ustav();
  // With no values declared, even an empty sample is refused.
  EXPECT_FALSE(no_values.add(0, {}, false));
  EXPECT_FALSE(no_values.add(0, {1.0}, false));

  CTolmoTaskDayData two = Task(TaskTypeStratification, 1, 2);
  EXPECT_FALSE(two.add(0, {1.0}, false));
  EXPECT_FALSE(two.add(0, {1.0, 2.0, 3.0}, false));
  // The record form of add checks the size the same way.
  EXPECT_FALSE(two.add(CTolmoDataRecord(0, {1.0}), false));
  EXPECT_TRUE(two.get_Records().empty());

  // m_valueCount is set but set_Ustav was never called, so there are no setpoints and the sample
  // is refused.
  CTolmoTaskDayData no_setpoints(TaskTypeStratification);
  no_setpoints.m_valueCount = 1;
  EXPECT_FALSE(no_setpoints.add(0, {1.0}, false));
  EXPECT_TRUE(no_setpoints.get_Records().empty());
  // A refused sample leaves no trace: the next one is the first of the series.
  no_setpoints.set_Ustav();
  // Second 100 is treated as the first sample and stored once, although a sample at 0 was offered
  // earlier.
  EXPECT_TRUE(no_setpoints.add(100, {1.0}, false));
  EXPECT_EQ((std::vector<int>{100}), Times(no_setpoints));
}

// ---------------------------------------------------------------------------------------------
// Thinning

struct Step {
  int time;
  std::vector<double> values;
  bool thin;
  bool appended;  // what add answers
};

struct Sequence {
  const char* name;
  std::vector<double> ustav;  // empty: the default of 1.0 per value
  std::vector<Step> steps;
  std::vector<int> stored;  // seconds of the records afterwards
};

// Checks every step's answer from add, then the seconds stored after the last step.
void Run(CTolmoTaskDayData& data, const Sequence& s) {
  for (const Step& step : s.steps) {
    EXPECT_EQ(step.appended, data.add(step.time, step.values, step.thin))
        << s.name << ", sample at " << step.time;
  }
  EXPECT_EQ(s.stored, Times(data)) << s.name;
}

// Each sequence on a new task; `verification` null for the normal mode.
void RunAll(const std::vector<Sequence>& sequences, const CTimeIntervalArray* verification) {
  for (const Sequence& s : sequences) {
    // The value count comes from the first step, so every step of a sequence must carry values of
    // that size.
    const int value_count = static_cast<int>(s.steps.front().values.size());
    CTolmoTaskDayData data(TaskTypeStratification);
    data.m_valueCount = value_count;
    data.set_Ustav();
    if (!s.ustav.empty()) {
      ASSERT_TRUE(data.set_Ustav(s.ustav)) << s.name;
    }
    // Set after the setpoints; a null profile leaves verification off.
    data.set_Verification(verification);
    Run(data, s);
  }
}

TEST(DayDataTest, ThinningSequences) {
  const std::vector<double> v = {20.0};
  // The traced rules are these. The first sample, and the first thinned sample after an unthinned
  // one, are stored; an unchanged thinned sample is held back. An unthinned sample first writes
  // the last thinned sample, even one already stored (0, 10, 10, 20), except on the same second or
  // at second 0. A thinned sample 600 seconds after the last stored record is stored whatever its
  // value, so after 10 the sample at 609 is held and 610 is stored.
  RunAll(
      {
          {"first sample of a new task is stored once", {}, {{5, v, false, true}}, {5}},
          {"first sample is stored even when thinned",
           {},
           {{5, v, true, true}, {15, v, true, true}, {25, v, true, false}},
           {5, 15}},
          {"unthinned, two thinned unchanged, unthinned",
           {},
           {{0, v, false, true}, {10, v, true, true}, {20, v, true, false}, {30, v, false, true}},
           {0, 10, 20, 30}},
          {"599 seconds after the last stored record is held back",
           {},
           {{0, v, false, true}, {10, v, true, true}, {609, v, true, false}},
           {0, 10}},
          {"600 seconds after the last stored record is stored",
           {},
           {{0, v, false, true},
            {10, v, true, true},
            {609, v, true, false},
            {610, v, true, true},
            {620, v, true, false},
            {1209, v, true, false},
            {1210, v, true, true}},
           {0, 10, 610, 1210}},
          {"consecutive unthinned samples",
           {},
           {{0, v, false, true}, {10, v, false, true}, {20, v, false, true}},
           {0, 10, 20}},
          {"held-back sample at the unthinned sample's second is not repeated",
           {},
           {{0, v, false, true}, {10, v, true, true}, {20, v, true, false}, {20, v, false, true}},
           {0, 10, 20}},
          {"held-back sample that was stored is stored again",
           {},
           {{0, {0.0}, false, true}, {10, {5.0}, true, true}, {20, {5.0}, false, true}},
           {0, 10, 10, 20}},
          {"forced point is not followed by a first-thinned point",
           {},
           {{0, v, false, true}, {600, v, true, true}, {610, v, true, false}},
           {0, 600}},
          {"second 0 does not take the held-back sample",
           {},
           {{-20, v, false, true}, {-10, v, true, true}, {-5, v, true, false}, {0, v, false, true}},
           {-20, -10, 0}},
      },
      nullptr);
}

TEST(DayDataTest, DeadBandSequences) {
  // In the third sequence, moves are measured from the 0.0 stored at second 10: 0.6 is held and
  // 1.2 is stored. After that, 1.8 and 0.6 are each 0.6 from the stored 1.2 and are held. In the
  // fourth, each value has its own setpoint. At 50 the second value falls from 5.5 to 0.6, a move
  // of 4.9, which is under 5.0. At 60 it falls to 0.4, a move of 5.1, which stores the sample.
  RunAll(
      {
          {"a move of exactly the setpoint is held back",
           {},
           {{0, {10.0}, false, true},
            {10, {10.0}, true, true},
            {20, {11.0}, true, false},
            {30, {11.00002}, true, true}},
           {0, 10, 30}},
          {"a negative setpoint works as its magnitude",
           {-1.0},
           {{0, {10.0}, false, true},
            {10, {10.0}, true, true},
            {20, {9.0}, true, false},
            {30, {8.99998}, true, true}},
           {0, 10, 30}},
          {"moves are measured from the last stored record, not the last sample",
           {},
           {{0, {0.0}, false, true},
            {10, {0.0}, true, true},
            {20, {0.6}, true, false},
            {30, {1.2}, true, true},
            {40, {1.8}, true, false},
            {50, {0.6}, true, false}},
           {0, 10, 30}},
          {"any value beyond its own setpoint",
           {1.0, 5.0},
           {{0, {0.0, 0.0}, false, true},
            {10, {0.0, 0.0}, true, true},
            {20, {0.5, 4.0}, true, false},
            {30, {0.5, 5.5}, true, true},
            {40, {1.6, 5.5}, true, true},
            {50, {1.6, 0.6}, true, false},
            {60, {1.6, 0.4}, true, true}},
           {0, 10, 30, 40, 60}},
      },
      nullptr);
}

TEST(DayDataTest, NaNIsNeverAChange) {
  // In the first sequence, 5.0 at 40 is the only change, and 640 is stored as a forced point 600
  // seconds after 40. In the second, the NaN stored at 10 means the first value can never count as
  // moved, so 50.0 and 100.0 are held. Only the second value's move from 1.0 to 3.0 stores the
  // sample at 40.
  RunAll(
      {
          {"NaN after a number and a number after NaN",
           {},
           {{0, {1.0}, false, true},
            {10, {1.0}, true, true},
            {20, {kNaN}, true, false},
            {30, {1.0}, true, false},
            {40, {5.0}, true, true},
            {50, {kNaN}, true, false},
            {639, {kNaN}, true, false},
            {640, {kNaN}, true, true}},
           {0, 10, 40, 640}},
          {"stored NaN blocks its value until a forced point",
           {},
           {{0, {1.0, 1.0}, false, true},
            {10, {kNaN, 1.0}, true, true},  // first thinned after unthinned
            {20, {50.0, 1.0}, true, false},
            {30, {kNaN, 1.0}, true, false},
            {40, {kNaN, 3.0}, true, true},  // the other value moved
            {50, {100.0, 3.0}, true, false},
            {640, {100.0, 3.0}, true, true}},
           {0, 10, 40, 640}},
          {"unthinned NaN samples are stored",
           {},
           {{0, {kNaN}, false, true}, {10, {kNaN}, false, true}},
           {0, 10}},
      },
      nullptr);
}

TEST(DayDataTest, VerifyModeStoresUnthinnedSamplesTwice) {
  const std::vector<double> v = {20.0};
  // No second of these sequences lies near a step of the profile.
  const CTimeIntervalArray profile = VerificationProfile();
  // In the first sequence, the unthinned sample at 30 is stored twice. Its repeat at 30, the
  // second of the last stored record, is stored only once, which gives three records at 30; the
  // sample held back at 20 is dropped. The first sample is doubled even when thinned, and a forced
  // point such as 610 is stored once.
  RunAll(
      {
          {"doubled, except at the second of the last stored record",
           {},
           {{0, v, false, true},
            {10, v, true, true},
            {20, v, true, false},
            {30, v, false, true},  // the held-back sample is not added in this mode
            {30, v, false, true},
            {40, v, true, true},
            {50, v, true, false}},
           {0, 0, 10, 30, 30, 30, 40}},
          {"first sample, thinned or not", {}, {{7, v, true, true}}, {7, 7}},
          {"forced points are stored once",
           {},
           {{0, v, false, true}, {10, v, true, true}, {610, v, true, true}},
           {0, 0, 10, 610}},
      },
      &profile);
}

TEST(DayDataTest, VerifyModeKeepsTheProfileStepsUnthinned) {
  const CTimeIntervalArray profile = VerificationProfile();
  // In verification mode, thinned samples close to a profile step count as unthinned and are
  // stored twice. For example, around the step at 3600 this holds for 3598 to 3600 but not for
  // 3597 or 3601. Outside the mode, every one of them is an unchanged thinned sample and is held
  // back.
  struct Case {
    int time;
    bool kept;
  } const cases[] = {
      {3597, false}, {3598, true}, {3599, true},  {3600, true},  {3601, false},
      {4599, false}, {4600, true}, {4601, true},  {5000, false}, {6600, true},
      {6700, true},  {6701, true}, {6801, true},  {7599, false}, {7600, true},
      {7601, true},  {7602, true}, {7603, false}, {0, false},    {86399, false},
  };
  const std::vector<double> v = {20.0};
  for (const Case& c : cases) {
    for (bool verify_mode : {false, true}) {
      CTolmoTaskDayData data = Task(TaskTypeStratification, 1, 1);
      data.set_Verification(verify_mode ? &profile : nullptr);
      // An unthinned sample and the first thinned one after it, neither near a step.
      ASSERT_TRUE(data.add(c.time - 20, v, false));
      ASSERT_TRUE(data.add(c.time - 10, v, true));
      const std::vector<int> before = Times(data);
      // Outside verification mode, add answers false and the stored seconds stay as they were.
      const bool kept = c.kept && verify_mode;
      EXPECT_EQ(kept, data.add(c.time, v, true))
          << "second " << c.time << ", verification mode " << verify_mode;
      std::vector<int> expected = before;
      if (kept) {
        // Unthinned in verification mode: the sample stands twice.
        expected.push_back(c.time);
        expected.push_back(c.time);
      }
      EXPECT_EQ(expected, Times(data)) << "second " << c.time << ", mode " << verify_mode;
    }
  }
}

TEST(DayDataTest, RecordFormOfAddThinsTheSameWay) {
  CTolmoTaskDayData data = Task(TaskTypeStratification, 1, 1);
  EXPECT_TRUE(data.add(CTolmoDataRecord(0, {20.0}), false));
  EXPECT_TRUE(data.add(CTolmoDataRecord(10, {20.0}), true));
  EXPECT_FALSE(data.add(CTolmoDataRecord(20, {20.0}), true));
  EXPECT_TRUE(data.add(CTolmoDataRecord(30, {20.0}), false));
  EXPECT_EQ((std::vector<int>{0, 10, 20, 30}), Times(data));
  // The record held back at 20 keeps its values when it is written ahead of the unthinned one.
  EXPECT_EQ((std::vector<double>{20.0}), data.get_Records()[2].values());
}

TEST(DayDataTest, HeldBackSampleCarriesOverToTheNextDay) {
  const std::vector<double> v = {20.0};
  {
    // The day ends with a held-back sample earlier than the next day's first one.
    CTolmoTaskDayData data = Task(TaskTypeStratification, 1, 1);
    data.add(0, v, false);
    data.add(10, v, true);
    EXPECT_FALSE(data.add(20, {20.5}, true));
    // clearData empties the records but keeps the held-back sample. The next day's unthinned
    // sample at 30 therefore first writes the 20.5 sample held back at 20.
    data.clearData();
    EXPECT_TRUE(data.get_Records().empty());
    EXPECT_TRUE(data.add(30, v, false));
    EXPECT_EQ((std::vector<int>{20, 30}), Times(data));
    EXPECT_EQ((std::vector<double>{20.5}), data.get_Records()[0].values());
  }
  {
    // The usual case: the held-back second is late in the day, the new day starts at 0.
    CTolmoTaskDayData data = Task(TaskTypeStratification, 1, 1);
    data.add(86000, v, false);
    data.add(86010, v, true);
    EXPECT_FALSE(data.add(86390, v, true));
    data.clearData();
    // At second 0 the sample held back at 86390 is not written; the thinned sample at 0 is stored
    // as the day's first.
    EXPECT_TRUE(data.add(0, v, true));
    EXPECT_EQ((std::vector<int>{0}), Times(data));
  }
  {
    // After an unthinned sample nothing is held back.
    CTolmoTaskDayData data = Task(TaskTypeStratification, 1, 1);
    data.add(0, v, false);
    data.add(10, v, false);
    data.clearData();
    EXPECT_TRUE(data.add(30, v, false));
    EXPECT_EQ((std::vector<int>{30}), Times(data));
  }
}

TEST(DayDataTest, ClearDataEmptiesRecordsAndResultOnly) {
  CTolmoTaskDayData data = Task(TaskTypeStratification, 7, 2);
  data.m_name = "Патрубок впрыска в КД";
  ASSERT_TRUE(data.set_Ustav({2.0, 3.0}));
  data.add(0, {1.0, 2.0}, false);
  auto* result = dynamic_cast<CStratifTaskResult*>(data.get_Result());
  ASSERT_NE(nullptr, result);
  result->add(5, 1.5, 0.0, 1.5);
  result->set_TypeTaskCalc(CalcDone);

  data.clearData();
  EXPECT_TRUE(data.get_Records().empty());
  // The result object survives: same pointer, no entries, and unchanged calculation state. The
  // identity, name and setpoints are checked below to stay as well.
  EXPECT_EQ(result, data.get_Result());
  EXPECT_EQ(0u, result->size());
  EXPECT_EQ(CalcDone, result->m_typeTaskCalc);
  EXPECT_EQ(TaskTypeStratification, data.m_taskType);
  EXPECT_EQ(7, data.m_id);
  EXPECT_EQ(2, data.m_valueCount);
  EXPECT_EQ("Патрубок впрыска в КД", data.m_name);
  EXPECT_EQ((std::vector<double>{2.0, 3.0}), data.get_Ustav());
}

// ---------------------------------------------------------------------------------------------
// The day-data block

TEST(DayDataTest, StratificationBlockWithTwoRecordsAndOneResidual) {
  // The expected block is kind, number and value count as little-endian int32, then the result
  // set, then the records, each set led by an int32 count. A record is its int32 second followed
  // by one binary64 per value; a stratification residual is an int32 followed by three binary64.
  CTolmoTaskDayData data = Task(TaskTypeStratification, 7, 2);
  data.m_name = "Патрубок впрыска в КД";
  // The text list is not part of the block: none of its bytes appear in the expectation.
  data.m_textList = {"не пишется"};
  auto* result = dynamic_cast<CStratifTaskResult*>(data.get_Result());
  ASSERT_NE(nullptr, result);
  result->add(5, 1.5, 0.0, 1.5);
  ASSERT_TRUE(data.add(0, {12.5, -1.0}, false));
  ASSERT_TRUE(data.add(60, {100.25, 2.0}, false));

  const std::string records =
      "02 00 00 00"
      "00 00 00 00  00 00 00 00 00 00 29 40  00 00 00 00 00 00 f0 bf"
      "3c 00 00 00  00 00 00 00 00 10 59 40  00 00 00 00 00 00 00 40";
  const std::string residuals =
      "01 00 00 00"
      "05 00 00 00  00 00 00 00 00 00 f8 3f  00 00 00 00 00 00 00 00  00 00 00 00 00 00 f8 3f";
  EXPECT_EQ(hex("02 00 00 00  07 00 00 00  02 00 00 00" + residuals + records), Block(data));

  std::ostringstream only_records;
  // WriteData4Day writes only the records and WriteResult4Day only the result set, each in the
  // same form as inside the block.
  EXPECT_TRUE(data.WriteData4Day(&only_records));
  EXPECT_EQ(hex(records), toHex(only_records.str()));
  std::ostringstream only_result;
  EXPECT_TRUE(data.WriteResult4Day(&only_result));
  EXPECT_EQ(hex(residuals), toHex(only_result.str()));

  // A null stream makes each of the three writers answer false.
  EXPECT_FALSE(data.Write(nullptr));
  EXPECT_FALSE(data.WriteData4Day(nullptr));
  EXPECT_FALSE(data.WriteResult4Day(nullptr));
}

TEST(DayDataTest, PulsationBlockWithPoints) {
  CTolmoTaskDayData data = Task(TaskTypePulse, 3, 1);
  auto* result = dynamic_cast<CPulseTaskResult*>(data.get_Result());
  ASSERT_NE(nullptr, result);
  result->add(Registered1, 3600, calendar(2024, 3, 15, 1, 0, 0), 12.5, 0.0);
  // Registered 30 seconds before the reported day began.
  result->add(Registered0, 86370, calendar(2024, 3, 14, 23, 59, 30), -1.0, 0.0);
  ASSERT_TRUE(data.add(0, {2.0}, false));

  // updateTime rebases the points against the day of `day` in UTC. The point registered before
  // that day began gets the negative second -30, as UpdateTimeOnlyForPulsationResults also checks,
  // and both points are written before the single record.
  tm day = calendar(2024, 3, 15, 23, 59, 59);
  EXPECT_TRUE(data.updateTime(day, utcTimeZone()));
  EXPECT_EQ(hex("01 00 00 00  03 00 00 00  01 00 00 00"
                "02 00 00 00"
                "01 00 00 00  10 0e 00 00  00 00 00 00 00 00 29 40  00 00 00 00 00 00 00 00"
                "00 00 00 00  e2 ff ff ff  00 00 00 00 00 00 f0 bf  00 00 00 00 00 00 00 00"
                "01 00 00 00"
                "00 00 00 00  00 00 00 00 00 00 00 40"),
            Block(data));

  // The points keep their calendar time: a second re-basing gives the same block.
  const std::string once = Block(data);
  // Because each point keeps its calendar time, the second run recomputes the same seconds.
  EXPECT_TRUE(data.updateTime(day, utcTimeZone()));
  EXPECT_EQ(once, Block(data));
}

// Only kinds whose result is a pulsation set answer true; for the others updateTime answers false
// and leaves the passed tm untouched.
TEST(DayDataTest, UpdateTimeOnlyForPulsationResults) {
  const tm earlier = calendar(2024, 3, 14, 23, 59, 30);
  // Kind 0 owns a pulsation result set and is re-based like kind 1.
  for (TolmoTaskType kind : {TaskTypePulse, TaskTypeNone}) {
    CTolmoTaskDayData data = Task(kind, 1, 1);
    static_cast<CPulseTaskResult*>(data.get_Result())->add(Registered0, 86370, earlier, 1.0, 0.0);
    tm day = calendar(2024, 3, 15, 12, 0, 0);
    EXPECT_TRUE(data.updateTime(day, utcTimeZone())) << kind;
    // The second comes from the point's calendar time, not from the 86370 it was given: 23:59:30
    // of the previous day becomes -30.
    EXPECT_EQ(-30, static_cast<CPulseTaskResult*>(data.get_Result())->get_Points()[0].m_second);
  }
  for (TolmoTaskType kind : {TaskTypeStratification, TaskTypeNagrMCP, TaskTypeTemperature}) {
    CTolmoTaskDayData data = Task(kind, 1, 1);
    tm day = calendar(2024, 3, 15, 12, 0, 0);
    EXPECT_FALSE(data.updateTime(day, utcTimeZone())) << kind;
    EXPECT_EQ(12, day.tm_hour) << kind;
  }
}

// Puts one entry into the result set of the day data's kind.
void FillResult(CTolmoTaskDayData& data) {
  // The casts follow the result set each kind owns, so kinds that fall back to pulsation get a
  // pulsation entry.
  CTaskResult* result = data.get_Result();
  if (auto* pulse = dynamic_cast<CPulseTaskResult*>(result)) {
    pulse->add(Registered1, 3600, calendar(2024, 3, 15, 1, 0, 0), 12.5, 0.0);
  } else if (auto* stratif = dynamic_cast<CStratifTaskResult*>(result)) {
    stratif->add(5, 1.5, 0.0, 1.5);
  } else if (auto* mcp = dynamic_cast<CNagrMCPTaskResult*>(result)) {
    mcp->add(100, 0, 1.0);
  } else if (auto* temperature = dynamic_cast<CTemperatureTaskResult*>(result)) {
    temperature->add(7, 36.5);
  }
}

TEST(DayDataTest, BlockCarriesTheResultSetOfItsKind) {
  struct Case {
    TolmoTaskType kind;
    std::string result_block;
  } const cases[] = {
      {TaskTypeNone, DayFileBytes().i32(1).i32(1).i32(3600).f64(12.5).f64(0.0).hex()},
      {TaskTypePulse, DayFileBytes().i32(1).i32(1).i32(3600).f64(12.5).f64(0.0).hex()},
      {TaskTypeStratification, DayFileBytes().i32(1).i32(5).f64(1.5).f64(0.0).f64(1.5).hex()},
      {TaskTypeNagrMCP, DayFileBytes().i32(1).i32(100).i32(1).i32(0).f64(1.0).hex()},
      {TaskTypeTemperature, hex("01 00 00 00  07 00 00 00  00 00 00 00 00 40 42 40")},
  };
  for (const Case& c : cases) {
    CTolmoTaskDayData data = Task(c.kind, 12, 1);
    FillResult(data);
    // One record at 86399 with -1.0 follows the result set. Kinds 0 and 1 give identical result
    // bytes, since both hold pulsation sets.
    data.add(86399, {-1.0}, false);
    EXPECT_EQ(DayFileBytes().i32(c.kind).i32(12).i32(1).hex() + " " + c.result_block + " " +
                  hex("01 00 00 00  7f 51 01 00  00 00 00 00 00 00 f0 bf"),
              Block(data))
        << c.kind;
  }
}

TEST(DayDataTest, ClearedDayWritesHeaderEmptyResultAndNoRecords) {
  for (int kind : {0, 1, 2, 3, 4, 5}) {
    CTolmoTaskDayData data = Task(static_cast<TolmoTaskType>(kind), 4, 1);
    FillResult(data);
    data.add(0, {1.0}, false);
    data.add(10, {1.0}, false);
    data.clearData();
    EXPECT_EQ(0u, data.get_Result()->size()) << kind;
    std::ostringstream out;
    EXPECT_TRUE(data.Write(&out));
    // The 20 bytes are five int32: kind, number 4, value count 1, and the two counts of zero.
    // clearData thus empties both sets for every kind from 0 to 5.
    EXPECT_EQ(20u, out.str().size()) << kind;
    EXPECT_EQ(DayFileBytes().i32(kind).hex() + " " +
                  hex("04 00 00 00  01 00 00 00  00 00 00 00  00 00 00 00"),
              toHex(out.str()))
        << kind;
  }
  // A new day data of each kind writes the same.
  CTolmoTaskDayData temperature = Task(TaskTypeTemperature, 4, 1);
  EXPECT_EQ(hex("05 00 00 00  04 00 00 00  01 00 00 00  00 00 00 00  00 00 00 00"),
            Block(temperature));
}

TEST(TolmoDataRecordTest, RecordIsItsSecondAndItsValues) {
  std::ostringstream out;
  CTolmoDataRecord record(3600, {12.5});
  EXPECT_TRUE(record.Write(&out));
  EXPECT_EQ(hex("10 0e 00 00  00 00 00 00 00 00 29 40"), toHex(out.str()));

  // As many doubles as the record holds.
  std::ostringstream empty;
  EXPECT_TRUE(CTolmoDataRecord(86399, {}).Write(&empty));
  // A record with no values writes its second only.
  EXPECT_EQ(hex("7f 51 01 00"), toHex(empty.str()));
  EXPECT_FALSE(record.Write(nullptr));

  CTolmoDataRecord fresh;
  EXPECT_EQ(0, fresh.m_time);
  EXPECT_TRUE(fresh.m_values.empty());
  // The copy owns its values: changing the source afterwards leaves the copy at 12.5.
  CTolmoDataRecord copy(record);
  record.m_values[0] = 1.0;
  EXPECT_EQ(12.5, copy.m_values[0]);
}

// ---------------------------------------------------------------------------------------------
// Copies

TEST(DayDataTest, CopyIsIndependentAndClonesTheResultSet) {
  CTolmoTaskDayData source = Task(TaskTypeStratification, 7, 1);
  source.m_name = "Патрубок";
  source.m_textList = {"текст"};
  ASSERT_TRUE(source.set_Ustav({2.0}));
  source.add(0, {10.0}, false);
  source.add(10, {10.0}, true);
  EXPECT_FALSE(source.add(20, {11.5}, true));  // held back
  auto* source_result = dynamic_cast<CStratifTaskResult*>(source.get_Result());
  source_result->add(5, 1.5, 0.0, 1.5);
  source_result->set_TypeTaskCalc(CalcFailed);

  // Construction clones the result set rather than sharing it, and carries over setpoints, texts
  // and calculation state.
  CTolmoTaskDayData copy(source);
  EXPECT_EQ(Block(source), Block(copy));
  EXPECT_EQ("Патрубок", copy.m_name);
  EXPECT_EQ(source.m_textList, copy.m_textList);
  EXPECT_EQ((std::vector<double>{2.0}), copy.get_Ustav());
  auto* copy_result = dynamic_cast<CStratifTaskResult*>(copy.get_Result());
  ASSERT_NE(nullptr, copy_result);
  EXPECT_NE(source_result, copy_result);
  EXPECT_EQ(CalcFailed, copy_result->m_typeTaskCalc);

  // The held-back sample and the flag came along.
  EXPECT_TRUE(copy.add(30, {10.0}, false));
  // The held-back sample at 20 came along: the copy's unthinned sample at 30 writes it first,
  // while the source still holds only 0 and 10.
  EXPECT_EQ((std::vector<int>{0, 10, 20, 30}), Times(copy));
  copy_result->add(6, 2.5, 0.0, 2.5);
  EXPECT_EQ((std::vector<int>{0, 10}), Times(source));
  EXPECT_EQ(1u, source_result->size());
  EXPECT_EQ(2u, copy_result->size());
}

TEST(DayDataTest, AssignmentTakesTheSourceKindAndEntries) {
  CTolmoTaskDayData source = Task(TaskTypeStratification, 7, 1);
  FillResult(source);
  source.add(0, {10.0}, false);

  CTolmoTaskDayData target = Task(TaskTypePulse, 2, 3);
  FillResult(target);
  // Assignment replaces the target's pulsation set with a new stratification set that the target
  // owns.
  target = source;
  EXPECT_EQ(TaskTypeStratification, target.m_taskType);
  ASSERT_NE(nullptr, dynamic_cast<CStratifTaskResult*>(target.get_Result()));
  EXPECT_NE(source.get_Result(), target.get_Result());
  EXPECT_EQ(Block(source), Block(target));

  // Self-assignment through a reference must leave the content as it was.
  const CTolmoTaskDayData& same = target;
  target = same;
  EXPECT_EQ(Block(source), Block(target));

  // Clearing the target afterwards touches neither the source's result nor its records.
  target.clearData();
  EXPECT_EQ(1u, source.get_Result()->size());
  EXPECT_EQ(1u, source.get_Records().size());
}

TEST(DayDataTest, CopyOfEachKindOwnsItsOwnResultSet) {
  for (TolmoTaskType kind : {TaskTypeNone, TaskTypePulse, TaskTypeStratification, TaskTypeNagrMCP,
                             TaskTypeTemperature}) {
    std::ostringstream diagnostics;
    CTolmoTaskDayData source = Task(kind, 1, 1);
    FillResult(source);
    source.get_Result()->set_TypeTaskCalc(CalcDone);
    source.get_Result()->set_Diagnostics(diagnostics);
    CTolmoTaskDayData copy(source);
    EXPECT_NE(source.get_Result(), copy.get_Result()) << kind;
    EXPECT_EQ(source.get_Result()->get_TaskType(), copy.get_Result()->get_TaskType()) << kind;
    EXPECT_EQ(CalcDone, copy.get_Result()->m_typeTaskCalc) << kind;
    // The diagnostics stream is not duplicated: both result sets refer to the same stream object.
    EXPECT_EQ(&diagnostics, &copy.get_Result()->get_Diagnostics()) << kind << ": same stream";
    EXPECT_EQ(Block(source), Block(copy)) << kind;
    copy.clearData();
    EXPECT_EQ(1u, source.get_Result()->size()) << kind;
  }
}

// A copy, constructed or assigned, stays in the verification mode of its source: its first
// sample, unthinned, stands twice.
TEST(DayDataTest, CopiesKeepTheVerificationMode) {
  // The profile pointer passes to both copies, so the unthinned sample at 100 is stored twice in
  // each.
  const CTimeIntervalArray profile = VerificationProfile();
  CTolmoTaskDayData source = Task(TaskTypeStratification, 1, 1);
  source.set_Verification(&profile);
  CTolmoTaskDayData copy(source);
  CTolmoTaskDayData assigned = Task(TaskTypeStratification, 1, 1);
  assigned = source;
  for (CTolmoTaskDayData* data : {&copy, &assigned}) {
    EXPECT_TRUE(data->add(100, {20.0}, false));
    EXPECT_EQ((std::vector<int>{100, 100}), Times(*data));
  }
}

}  // namespace

}  // namespace tolmo
