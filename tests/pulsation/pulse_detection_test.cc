#include "engine/pulsation/pulse_detection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/daydata/PulseCycle.h"
#include "tests/support/calendar.h"

namespace tolmo {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A task with threshold 160 and two chart values per sample, fed one sample per call.
class PulseDetectionTest : public ::testing::Test {
 protected:
  PulseDetectionTest() : task_("tag", "count", "alarm tag", "alarm", 160.0, 100) {
    task_.m_dayData.m_valueCount = 2;
    task_.m_dayData.set_Ustav();
  }

  // The sample at `second` with its own time text; the chart values stay constant so that the
  // day data stores a sample only where the thin flag asks for it.
  void Feed(double value, int second, const std::string& text = "") {
    const tm time = test::calendar(2012, 3, 7, second / 3600, second / 60 % 60, second % 60);
    calcPulse2(&task_, value, text.empty() ? "t" + std::to_string(second) : text, second, time, 0.0,
               0.0);
  }
  void FeedAll(const std::vector<double>& values, int first_second = 1001) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      Feed(values[i], first_second + static_cast<int>(i));
    }
  }
  const std::vector<CPulseCyclePoint>& Marks() const {
    return static_cast<const CPulseTaskResult*>(task_.m_dayData.get_Result())->get_Points();
  }
  std::size_t Records() const { return task_.m_dayData.get_Records().size(); }

  CPulseStored task_;
};

TEST_F(PulseDetectionTest, WorkedExampleRegistersAMinimumThenAMaximum) {
  FeedAll({0, 100});  // s1 starts the task, s2 rises less than the threshold above it
  EXPECT_EQ(0, task_.m_count);
  EXPECT_TRUE(Marks().empty());
  ASSERT_EQ(1u, task_.m_entries.size());
  EXPECT_EQ(-1, task_.m_entries.front().kind);

  Feed(200, 1003);  // 200 above the start value: it is the first minimum
  EXPECT_EQ(1, task_.m_count);
  EXPECT_EQ(0, task_.m_lastExtremum);
  EXPECT_EQ(0, task_.m_cycleState);
  EXPECT_EQ("t1003", task_.m_lastTime);
  ASSERT_EQ(1u, Marks().size());
  EXPECT_EQ(Registered0, Marks()[0].m_type);
  EXPECT_EQ(1001, Marks()[0].m_second);
  EXPECT_EQ(0.0, Marks()[0].m_value1);
  EXPECT_EQ(41, Marks()[0].m_time.m_tm.tm_sec);  // s1 is 00:16:41
  EXPECT_EQ(200.0, task_.m_lower.value);

  Feed(150, 1004);  // falls 50: not significant, the lower tracker follows
  EXPECT_EQ(1, task_.m_count);
  EXPECT_EQ(150.0, task_.m_lower.value);

  Feed(30, 1005);  // falls 170 below 200: the maximum of s3
  EXPECT_EQ(2, task_.m_count);
  EXPECT_EQ(1, task_.m_lastExtremum);
  EXPECT_EQ(1, task_.m_cycleState);
  EXPECT_EQ("t1005", task_.m_lastTime);
  ASSERT_EQ(2u, Marks().size());
  EXPECT_EQ(Registered1, Marks()[1].m_type);
  EXPECT_EQ(1005, Marks()[1].m_second);  // the current sample's second and value
  EXPECT_EQ(30.0, Marks()[1].m_value1);
  EXPECT_EQ(0.0, Marks()[1].m_value2);
  ASSERT_EQ(1u, task_.m_entries.size());
  EXPECT_EQ(1, task_.m_entries.front().kind);
  EXPECT_EQ(200.0, task_.m_entries.front().value);
  EXPECT_EQ("t1003", task_.m_entries.front().timeText);
  EXPECT_EQ(30.0, task_.m_upper.value);
  EXPECT_EQ(150.0, task_.m_lower.value);

  Feed(100, 1006);
  EXPECT_EQ(100.0, task_.m_upper.value);
  EXPECT_EQ(100.0, task_.m_lower.value);

  Feed(250, 1007);  // 150 above the lower tracker: not significant
  EXPECT_EQ(2, task_.m_count);
  EXPECT_EQ(2u, Marks().size());
  EXPECT_EQ(250.0, task_.m_upper.value);
}

struct SequenceCase {
  const char* name;
  std::vector<double> values;
  int32_t count;
  int32_t lastExtremum;
};

const SequenceCase kSequences[] = {
    // The tests are "at least the threshold": a swing of exactly 160 registers.
    {"swing of exactly the threshold", {0, 160, 0}, 2, 1},
    {"swing just below the threshold", {0, 159.99999999999997, 0}, 0, -1},
    // After a maximum only a minimum can follow.
    {"falling on after a maximum", {0, 200, 0, -200, -400}, 2, 1},
    {"NaN first sample starts at 0", {kNaN, 160}, 1, 0},
    {"NaN after a minimum registers no maximum", {0, 200, kNaN}, 1, 0},
    {"NaN between samples changes nothing", {0, kNaN, 160}, 1, 0},
    // Held at the upper tracker's infinity the difference is NaN, which is no "less than the
    // threshold": a significant fall, and the held infinity is the maximum.
    {"infinite value held", {0, 200, INFINITY, INFINITY}, 2, 1},
    {"negative infinity held, then a finite value", {0, 200, -INFINITY, -INFINITY, 0}, 2, 1},
    // A significant fall does not move the lower tracker, so it stays at the first high.
    {"abrupt alternation between two levels", {0, 500, 0, 500, 0, 500}, 2, 1},
};

TEST_F(PulseDetectionTest, CountsHalfCyclesOfSequences) {
  for (const SequenceCase& c : kSequences) {
    SCOPED_TRACE(c.name);
    CPulseStored task("tag", "count", "alarm tag", "alarm", 160.0, 100);
    task.m_dayData.m_valueCount = 2;
    task.m_dayData.set_Ustav();
    int second = 100;
    for (double value : c.values) {
      calcPulse2(&task, value, "t" + std::to_string(second), second, tm{}, value, 1.0);
      ++second;
    }
    EXPECT_EQ(c.count, task.m_count);
    EXPECT_EQ(c.lastExtremum, task.m_lastExtremum);
  }
}

// 0 starts; 200 registers the minimum 0; -inf falls without limit below 200 and registers the
// maximum 200. The second -inf leaves a NaN difference to the upper tracker, so it is again a
// significant fall (no second maximum): the upper tracker takes it and the lower one stays at
// 200. The final 0 is only a rise and a new low, not a minimum 160 above -inf.
TEST_F(PulseDetectionTest, HeldNegativeInfinityIsAFallNotANewLow) {
  FeedAll({0, 200, -INFINITY});
  ASSERT_EQ(2, task_.m_count);
  EXPECT_EQ(200.0, task_.m_lower.value);

  Feed(-INFINITY, 1004);
  EXPECT_EQ(2, task_.m_count);
  EXPECT_EQ(-INFINITY, task_.m_upper.value);
  EXPECT_EQ(1004, task_.m_upper.second);
  EXPECT_EQ(200.0, task_.m_lower.value);

  Feed(0, 1005);
  EXPECT_EQ(2, task_.m_count);
  EXPECT_EQ(1, task_.m_lastExtremum);
  EXPECT_EQ(0.0, task_.m_upper.value);
  EXPECT_EQ(0.0, task_.m_lower.value);
  EXPECT_EQ(2u, Marks().size());
}

TEST_F(PulseDetectionTest, NaNFirstSampleKeepsItsChartValues) {
  calcPulse2(&task_, kNaN, "t1", 1, tm{}, kNaN, 5.0);
  EXPECT_EQ(0.0, task_.m_upper.value);
  EXPECT_EQ(0.0, task_.m_lower.value);
  ASSERT_EQ(1u, Records());
  EXPECT_TRUE(std::isnan(task_.m_dayData.get_Records()[0].m_values[0]));

  calcPulse2(&task_, 160, "t2", 2, tm{}, 160, 5.0);
  ASSERT_EQ(1u, Marks().size());
  EXPECT_EQ(0.0, Marks()[0].m_value1);  // the start value stands in for the NaN
}

TEST_F(PulseDetectionTest, ExtremumAtTheFrontEntrysTimeReplacesIt) {
  Feed(0, 10, "A");
  Feed(200, 11, "A");  // the minimum (0, "A") replaces the start value of "A"
  ASSERT_EQ(1u, task_.m_entries.size());
  EXPECT_EQ(0, task_.m_entries.front().kind);

  Feed(0, 12, "A");  // the maximum (200, "A") in the same time text replaces the minimum
  EXPECT_EQ(2, task_.m_count);
  ASSERT_EQ(1u, task_.m_entries.size());
  EXPECT_EQ(1, task_.m_entries.front().kind);
  EXPECT_EQ(200.0, task_.m_entries.front().value);
}

TEST_F(PulseDetectionTest, EntriesKeepOnlyTheNewestExtremum) {
  // A triangle wave between 0 and 500 in steps of 100, ten periods.
  int second = 1000;
  for (int period = 0; period < 10; ++period) {
    for (double value : {0, 100, 200, 300, 400, 500, 400, 300, 200, 100}) Feed(value, second++);
  }
  EXPECT_EQ(20, task_.m_count);
  ASSERT_EQ(1u, task_.m_entries.size());
  EXPECT_EQ(1, task_.m_entries.front().kind);
  EXPECT_EQ(500.0, task_.m_entries.front().value);
  EXPECT_EQ("t1095", task_.m_entries.front().timeText);  // the peak of the last period
}

TEST(PulseThinFlagTest, FullHoursAndTheDaysEndsAreNeverThinned) {
  const struct {
    int second;
    bool thin;
  } cases[] = {{0, false},    {1, true},     {3599, true},   {3600, false},
               {7200, false}, {86398, true}, {86399, false}, {43201, true}};
  for (const auto& c : cases) EXPECT_EQ(c.thin, defaultThinFlag(c.second)) << c.second;
}

struct ThinCase {
  const char* name;
  int second;
  double value;
  std::vector<int> stored;  // seconds of the stored records, relative to the tested sample
};

// Two samples of 100 ten seconds apart stand before the tested one; the chart values never
// move, so a thinned sample is held back and an unthinned one is stored after the held-back.
const ThinCase kThinCases[] = {
    {"level at a full hour", 3600, 100, {-20, -10, -10, 0}},
    {"level after a full hour", 3601, 100, {-20, -10}},
    {"level at the last second", 86399, 100, {-20, -10, -10, 0}},
    {"new low at a full hour is thinned", 3600, 90, {-20, -10}},
    {"rise at a full hour", 3600, 110, {-20, -10, -10, 0}},
    {"rise after a full hour", 3601, 110, {-20, -10}},
    // The rise is held back, then the registration stores the sample once.
    {"registration after a full hour", 3601, 300, {-20, -10, 0}},
};

TEST_F(PulseDetectionTest, OffersSamplesWithTheirThinFlags) {
  for (const ThinCase& c : kThinCases) {
    SCOPED_TRACE(c.name);
    CPulseStored task("tag", "count", "alarm tag", "alarm", 160.0, 100);
    task.m_dayData.m_valueCount = 2;
    task.m_dayData.set_Ustav();
    for (int second : {c.second - 20, c.second - 10}) {
      calcPulse2(&task, 100.0, "t", second, tm{}, 0.0, 0.0);
    }
    ASSERT_EQ(2u, task.m_dayData.get_Records().size());
    calcPulse2(&task, c.value, "t", c.second, tm{}, 0.0, 0.0);
    std::vector<int> stored;
    for (const CTolmoDataRecord& record : task.m_dayData.get_Records()) {
      stored.push_back(record.m_time - c.second);
    }
    EXPECT_EQ(c.stored, stored);
  }
}

}  // namespace

}  // namespace tolmo
