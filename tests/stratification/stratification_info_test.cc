// One stratification task's computation: the stratification value from the sector
// temperatures, the limit check, the day maximum, the residual and the stored samples.
#include "engine/stratification/stratification_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/daydata/StratifResidual.h"
#include "engine/runtime/report_manager.h"
#include "engine/runtime/time_zone.h"
#include "tests/support/calendar.h"

namespace tolmo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const time_t kMarch7 = test::utcSeconds(2012, 3, 7);

class StratificationInfoTest : public ::testing::Test {
 protected:
  // A task of the given layout with one integrator per sector of constant set `set`; the
  // sensor angles by the SecondAngle setting (`second_angle`: it is not 0).
  static CStratificationInfo makeTask(TypeStratificationTask layout, int set, int sectors,
                                      double limit = 40.0, bool second_angle = false) {
    CStratificationInfo task("TAG_FM", "value text", "TAG_EK", "alarm text", limit);
    task.InitDuhamel(static_cast<TypeDuhamelIntegral>(set), sectors);
    task.InitAngleOfSensors(layout, second_angle);
    task.m_dayData.m_name = "task";
    task.m_dayData.m_valueCount = 2;
    task.m_dayData.set_Ustav();
    return task;
  }

  // One cycle with the given sector temperatures at second `second` of 7 March 2012 (UTC).
  void cycle(CStratificationInfo& task, int second, std::vector<double> values) {
    clock_.updateCurrentTime({kMarch7 + second, 0});
    task.m_values = std::move(values);
    task.computeStrat2(&clock_);
  }

  // Cycles with steady sector temperatures until every integrator's window is full and
  // steady, so that the corrections are 0.0; ends at second `last`.
  void settle(CStratificationInfo& task, int last, const std::vector<double>& values) {
    const int window = static_cast<int>(task.m_duhamel.front().get_window());
    for (int second = last - window + 1; second <= last; ++second) cycle(task, second, values);
  }

  CReportManager clock_{utcTimeZone()};
};

TEST_F(StratificationInfoTest, AngleTablesFollowTheSetting) {
  const struct {
    TypeStratificationTask layout;
    bool second_angle;
    std::vector<double> angles;
  } cases[] = {
      {StratTaskHotLeg,
       false,
       {-1.5707963267948966, -1.0471975511965976, 1.0471975511965976, 1.5707963267948966}},
      {StratTaskColdLeg,
       true,
       {-1.5707963267948966, -0.5235987755982988, 0.5235987755982988, 1.5707963267948966}},
      {StratTaskFeedwater, false, {-1.5707963267948966, 0.0, 1.5707963267948966}},
      {StratTaskSurgeLine, true, {-1.5707963267948966, 0.5235987755982988, 1.5707963267948966}},
      {StratTaskSprayNozzle, false, {-1.5707963267948966, 0.0, 1.5707963267948966}},
      {static_cast<TypeStratificationTask>(7), false, {}},
  };
  for (const auto& c : cases) {
    CStratificationInfo task = makeTask(c.layout, 2, 3, 40.0, c.second_angle);
    EXPECT_EQ(c.angles, task.m_angles)
        << "layout " << c.layout << " SecondAngle " << c.second_angle;
  }
}

TEST_F(StratificationInfoTest, SameLayoutKeepsTheTableAnotherRebuildsIt) {
  CStratificationInfo task = makeTask(StratTaskHotLeg, 2, 3);
  task.InitAngleOfSensors(StratTaskHotLeg, true);
  EXPECT_DOUBLE_EQ(-1.0471975511965976, task.m_angles[1]) << "kept the layout built before";
  task.InitAngleOfSensors(StratTaskFeedwater, true);
  EXPECT_EQ(3u, task.m_angles.size());
  EXPECT_DOUBLE_EQ(0.5235987755982988, task.m_angles[1]);
}

// Steady sectors 280, 290, 300 on a leg: S = 280 (0 - 0.5) + 290 (0.5 - 0.5) + 300 (0.5 - 0)
// = 10 and the value is 40/π; with the 30° layout S = 20 cos 30° and the value 80 cos 30°/π.
TEST_F(StratificationInfoTest, SteadyLegGivesTheWorkedValues) {
  const struct {
    bool second_angle;
    double expected;
  } cases[] = {{false, 40.0 / M_PI}, {true, 80.0 * std::cos(M_PI / 6) / M_PI}};
  for (const auto& c : cases) {
    CStratificationInfo task = makeTask(StratTaskHotLeg, 2, 3, 40.0, c.second_angle);
    settle(task, 3500, {280.0, 290.0, 300.0});
    EXPECT_NEAR(c.expected, task.m_lastValue, 1e-9) << "SecondAngle " << c.second_angle;
    EXPECT_EQ(3500, task.m_lastTime);
  }
  EXPECT_NEAR(12.732, 40.0 / M_PI, 5e-4);
  EXPECT_NEAR(22.053, 80.0 * std::cos(M_PI / 6) / M_PI, 5e-4);
}

TEST_F(StratificationInfoTest, EqualSectorsGiveZeroForEveryLayout) {
  const struct {
    TypeStratificationTask layout;
    int set;
    int sectors;
  } cases[] = {{StratTaskHotLeg, 2, 3},
               {StratTaskColdLeg, 2, 3},
               {StratTaskFeedwater, 3, 2},
               {StratTaskSurgeLine, 4, 2},
               {StratTaskSprayNozzle, 5, 2}};
  for (bool second_angle : {false, true}) {
    for (const auto& c : cases) {
      CStratificationInfo task = makeTask(c.layout, c.set, c.sectors, 40.0, second_angle);
      settle(task, 4000, std::vector<double>(c.sectors, 285.5));
      EXPECT_NEAR(0.0, task.m_lastValue, 1e-12) << "layout " << c.layout;
    }
  }
}

// While the integrators fill, each corrected sector is 0.0 and so is the value.
TEST_F(StratificationInfoTest, FillingIntegratorsGiveZero) {
  CStratificationInfo task = makeTask(StratTaskHotLeg, 2, 3);
  for (int second = 100; second < 110; ++second) cycle(task, second, {280.0, 290.0, 300.0});
  EXPECT_EQ(0.0, task.m_lastValue);
  EXPECT_EQ(CalcDone, task.m_dayData.get_Result()->m_typeTaskCalc);
}

// A channel missing at start leaves its integrator behind the others. A full integrator
// gives its sector about its own temperature while a filling one gives 0.0, so the uniform
// 220 °C would show as a stratification of about 280 °C: the task stays at 0.0 until every
// integrator is full, and then shows the true value.
TEST_F(StratificationInfoTest, IntegratorFillingLaterGivesNoSpuriousValue) {
  const double kNaNValue = std::numeric_limits<double>::quiet_NaN();
  CStratificationInfo task = makeTask(StratTaskFeedwater, 3, 2);
  for (int second = 1000; second < 1010; ++second) cycle(task, second, {220.0, kNaNValue});
  for (int second = 1010; second < 1300; ++second) cycle(task, second, {220.0, 220.0});
  EXPECT_EQ(0.0, task.m_maxValue);
  EXPECT_EQ(0u, task.m_dayData.get_Result()->size()) << "no exceedance while filling";
  for (int second = 1300; second < 1310; ++second) cycle(task, second, {220.0, 220.0});
  EXPECT_EQ(300u, task.m_duhamel[1].get_History().size());
  EXPECT_NEAR(0.0, task.m_lastValue, 1e-9) << "uniform temperature, no stratification";
  EXPECT_EQ(0.0, task.m_maxValue);
}

// On a feedwater line (sectors -90°..0° and 0°..90°) steady sectors a and b give the value
// (4/π)(b - a) up to the rounding of the cosines.
TEST_F(StratificationInfoTest, NegativeExceedanceIsTheMaximumUntilALargerMagnitude) {
  CStratificationInfo task = makeTask(StratTaskFeedwater, 3, 2);
  const double step = 45.0 * M_PI / 4.0;
  settle(task, 1000, {200.0 + step, 200.0});
  ASSERT_NEAR(-45.0, task.m_lastValue, 1e-9);
  EXPECT_EQ(task.m_lastValue, task.m_maxValue);
  EXPECT_EQ("2012.03.07_00:16:40", task.m_maxTime);
  const auto* residuals = static_cast<const CStratifTaskResult*>(task.m_dayData.get_Result());
  ASSERT_EQ(1u, residuals->size()) << "-45 exceeds the limit of 40 by magnitude";
  const CStratifResidual& first = residuals->get_Residuals()[0];
  EXPECT_EQ(1000, first.m_time);
  EXPECT_EQ(task.m_lastValue, first.m_value1);
  EXPECT_EQ(0.0, first.m_value2);
  EXPECT_EQ(task.m_lastValue, first.m_value3);

  const double minus_45 = task.m_maxValue;
  settle(task, 2000, {200.0, 200.0 + step});  // the same magnitude the other way round
  EXPECT_NEAR(45.0, task.m_lastValue, 1e-9);
  EXPECT_EQ(minus_45, task.m_maxValue) << "only a strictly greater magnitude replaces it";
  EXPECT_EQ(1u, residuals->size()) << "one residual while the result set is not emptied";
}

TEST_F(StratificationInfoTest, ValueEqualToTheLimitIsNoExceedance) {
  CStratificationInfo probe = makeTask(StratTaskFeedwater, 3, 2);
  settle(probe, 1000, {210.0, 200.0});
  const double value = probe.m_lastValue;  // about -12.73
  for (double limit : {value, -value}) {
    CStratificationInfo task = makeTask(StratTaskFeedwater, 3, 2, limit);
    settle(task, 1000, {210.0, 200.0});
    EXPECT_EQ(0u, task.m_dayData.get_Result()->size()) << "limit " << limit;
    EXPECT_EQ(value, task.m_maxValue);
  }
}

// The first exceeding sample is stored unthinned with its residual; the next exceeding
// sample goes through the thinning (it is the first thinned one after an unthinned sample).
TEST_F(StratificationInfoTest, TwoExceedancesGiveOneResidualAndTwoSamples) {
  CStratificationInfo task = makeTask(StratTaskFeedwater, 3, 2);
  settle(task, 1000, {200.0, 300.0});  // full at second 1000: the first exceedance
  cycle(task, 1001, {200.0, 300.0});
  const auto* residuals = static_cast<const CStratifTaskResult*>(task.m_dayData.get_Result());
  ASSERT_EQ(1u, residuals->size());
  EXPECT_EQ(1000, residuals->get_Residuals()[0].m_time);
  const auto& records = task.m_dayData.get_Records();
  ASSERT_GE(records.size(), 3u);
  const std::size_t n = records.size();
  EXPECT_EQ(999, records[n - 3].m_time) << "the held-back sample before the unthinned one";
  EXPECT_EQ(1000, records[n - 2].m_time);
  EXPECT_EQ(task.m_lastValue, records[n - 2].m_values[0]);
  EXPECT_EQ(1001, records[n - 1].m_time);
  EXPECT_EQ(0.0, records[n - 1].m_values[1]);
}

// Full hours and the first and last second of the day are stored unthinned: the held-back
// sample before an unthinned one is stored with it.
TEST_F(StratificationInfoTest, FullHoursAndTheLastSecondAreNotThinned) {
  const struct {
    int first;
    std::vector<int> stored;
  } cases[] = {
      {3598, {3598, 3599, 3599, 3600, 3601}},
      {86395, {86395, 86396, 86398, 86399}},  // 86397 and 86398 held back
      {86397, {86397, 86398, 86398, 86399}},
  };
  for (const auto& c : cases) {
    CStratificationInfo task = makeTask(StratTaskFeedwater, 3, 2);
    for (int second = c.first; second < c.first + 5 && second < 86400; ++second) {
      cycle(task, second, {200.0, 200.0});
    }
    std::vector<int> stored;
    for (const auto& record : task.m_dayData.get_Records()) stored.push_back(record.m_time);
    EXPECT_EQ(c.stored, stored) << "from second " << c.first;
  }
}

// The first second of a day is not thinned either: the thinned sample after it is then the
// first thinned one after an unthinned sample and is stored.
TEST_F(StratificationInfoTest, FirstSecondOfTheDayIsNotThinned) {
  CStratificationInfo task = makeTask(StratTaskFeedwater, 3, 2);
  for (int second = 86398; second <= 86402; ++second) cycle(task, second, {200.0, 200.0});
  std::vector<int> stored;
  for (const auto& record : task.m_dayData.get_Records()) stored.push_back(record.m_time);
  EXPECT_EQ((std::vector<int>{86398, 86399, 0, 1}), stored);
}

TEST_F(StratificationInfoTest, NanSectorIsStoredButNeverAMaximumOrLastValue) {
  CStratificationInfo task = makeTask(StratTaskFeedwater, 3, 2);
  settle(task, 999, {200.0, 220.0});
  const double last = task.m_lastValue;
  const double maximum = task.m_maxValue;
  cycle(task, 1000, {kNaN, 220.0});
  EXPECT_EQ(last, task.m_lastValue);
  EXPECT_EQ(999, task.m_lastTime);
  EXPECT_EQ(maximum, task.m_maxValue);
  EXPECT_EQ(0u, task.m_dayData.get_Result()->size());
  EXPECT_EQ(CalcDone, task.m_dayData.get_Result()->m_typeTaskCalc);
  EXPECT_EQ(999, task.m_dayData.get_Records().back().m_time) << "NaN is no change: held back";
  EXPECT_EQ(300u, task.m_duhamel[0].get_History().size()) << "NaN is not stored";
  cycle(task, 3600, {200.0, 220.0});  // a full hour stores the held-back sample first
  const auto& records = task.m_dayData.get_Records();
  ASSERT_GE(records.size(), 2u);
  const CTolmoDataRecord& held = records[records.size() - 2];
  EXPECT_EQ(1000, held.m_time);
  EXPECT_TRUE(std::isnan(held.m_values[0]));
  EXPECT_EQ(0.0, held.m_values[1]);
}

TEST_F(StratificationInfoTest, MismatchedSizesMakeTheCycleANoOp) {
  CStratificationInfo task = makeTask(static_cast<TypeStratificationTask>(7), 3, 2);
  cycle(task, 100, {200.0, 300.0});
  EXPECT_EQ(CalcNoData, task.m_dayData.get_Result()->m_typeTaskCalc);
  EXPECT_TRUE(task.m_dayData.get_Records().empty());
  EXPECT_TRUE(task.m_duhamel[0].get_History().empty());
}

TEST_F(StratificationInfoTest, ClearResetsTheDaySummaryOnly) {
  CStratificationInfo task = makeTask(StratTaskFeedwater, 3, 2);
  settle(task, 999, {200.0, 300.0});
  task.clear();
  EXPECT_EQ(0.0, task.m_maxValue);
  EXPECT_EQ(0.0, task.m_lastValue);
  EXPECT_EQ(0, task.m_lastTime);
  EXPECT_EQ("нет данных", task.m_maxTime);
  EXPECT_EQ(19u, task.m_maxTime.size());
  EXPECT_EQ(1u, task.m_dayData.get_Result()->size());
  EXPECT_EQ(300u, task.m_duhamel[0].get_History().size());
}

}  // namespace

}  // namespace tolmo
