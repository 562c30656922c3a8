// The pulsation module: the values it derives and counts each cycle, the output record, and
// what it hands to the day files across a change of day.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/pulsation/tpulse_module.h"
#include "engine/runtime/channel_table.h"
#include "engine/runtime/time_zone.h"
#include "engine/service/day_writer.h"
#include "tests/support/calendar.h"
#include "tests/support/day_file_bytes.h"
#include "tests/support/string_day_sink.h"

namespace tolmo {

namespace {

using test::utcStamp;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kTsAt15_7 = 348.18;  // 178.96 * 15.7^0.2417

// The module in the engine's order of a cycle: the clock takes the record's time, the day
// writer switches the day if it changed, then the module runs. Every channel is NaN until a
// test sets it; the output record starts as 0x5A bytes, so untouched fields show.
class PulseModuleTest : public ::testing::Test {
 protected:
  PulseModuleTest() {
    for (double& value : input_.values) value = kNaN;
    std::memset(&output_, 0x5A, sizeof output_);
    NewModule();
  }

  // Replaces the module by a new one built from `settings_`.
  void NewModule(const CTimeIntervalArray* verification = nullptr) {
    modules_.clear();
    modules_.push_back(std::make_unique<CPulseModule>(&clock_, settings_, verification));
  }
  CPulseModule& module() { return static_cast<CPulseModule&>(*modules_[0]); }
  void Cycle(const timespec& time) {
    input_.time = time;
    clock_.updateCurrentTime(time);
    writer_.onRecord(modules_);
    EXPECT_EQ(0, module().run(input_, &output_));
  }
  const CPulseStored& Task(const std::string& tag) { return module().get_Tasks().at(tag); }
  TTypeTaskCalc State(const std::string& tag) {
    return Task(tag).m_dayData.get_Result()->m_typeTaskCalc;
  }

  CReportManager clock_{utcTimeZone()};
  CSettings settings_;
  ModuleList modules_;
  test::StringDaySink sink_;
  DayWriter writer_{sink_, clock_};
  CTolmoInput input_{};
  CTolmoOutput output_;
};

// Day 1 only the lower spray nozzle has a value, day 2 only the upper one. While their windows
// fill, their values are 0.0 (c3 is 0 for both sets).
TEST_F(PulseModuleTest, EachDayFileHoldsThatDaysBlocksAndReport) {
  input_.values[kSprayBottomChannel] = 250.0;
  Cycle(utcStamp(2012, 3, 7, 23, 59, 58));
  Cycle(utcStamp(2012, 3, 7, 23, 59, 59));
  input_.values[kSprayBottomChannel] = kNaN;
  input_.values[kSprayTopChannel] = 40.0;
  Cycle(utcStamp(2012, 3, 8, 0, 0, 0));
  writer_.finish(modules_);

  test::DayFileBytes day1;
  day1.text("07.03.2012").header(1, 1, 2).i32(0);  // the lower spray nozzle is task number 1
  day1.i32(2).record(86398, 250.0, 0.0).record(86399, 250.0, 0.0);
  EXPECT_EQ(day1.str(), sink_.day("2012-03-07").data);
  // Day 2: the lower nozzle failed in every cycle of the day and writes no block.
  test::DayFileBytes day2;
  day2.text("08.03.2012").header(1, 2, 2).i32(0).i32(1).record(0, 40.0, 0.0);
  EXPECT_EQ(day2.str(), sink_.day("2012-03-08").data);

  const std::string& report1 = sink_.day("2012-03-07").report;
  const std::string& report2 = sink_.day("2012-03-08").report;
  EXPECT_EQ(0u, report1.find("Отчет по задачам термопульсации теплоносителя:\n\n"));
  EXPECT_NE(std::string::npos,
            report1.find("Патрубок впрыска в КД в нижней точке сечения\nзадача расчитана\n\n"));
  EXPECT_NE(std::string::npos,
            report1.find("Патрубок впрыска в КД в верхней точке сечения\nзадача не расчитана\n\n"));
  EXPECT_NE(std::string::npos,
            report2.find("Патрубок впрыска в КД в нижней точке сечения\nзадача не расчитана\n\n"));
  EXPECT_NE(std::string::npos,
            report2.find("Патрубок впрыска в КД в верхней точке сечения\nзадача расчитана\n\n"));
}

// Loop 1's lower feedwater nozzle with pressure 0 takes Ts from the loop means (280 + 300) / 2;
// its value is -2.05 * t + 290 * -2.05. The minimum held from the last second of day 1 is
// registered in the first second of day 2 and written there one second before the day.
TEST_F(PulseModuleTest, ExtremumOfThePreviousDayIsWrittenWithANegativeSecond) {
  input_.values[loopPressureChannel(1)] = 0.0;
  for (int i = 0; i < kLegChannels; ++i) {
    input_.values[hotLegChannel(1, i)] = 280.0;
    input_.values[coldLegChannel(1, i)] = 300.0;
  }
  input_.values[feedwaterBottomChannel(1)] = 300.0;
  Cycle(utcStamp(2012, 3, 7, 23, 59, 59));
  input_.values[feedwaterBottomChannel(1)] = 100.0;  // a rise of 410
  Cycle(utcStamp(2012, 3, 8, 0, 0, 0));
  writer_.finish(modules_);

  const double v1 = -2.05 * 300.0 + 290.0 * -2.05;
  const double v2 = -2.05 * 100.0 + 290.0 * -2.05;
  test::DayFileBytes day1;
  day1.text("07.03.2012").header(1, 5, 2).i32(0).i32(1).record(86399, 300.0, v1);
  EXPECT_EQ(day1.str(), sink_.day("2012-03-07").data);
  // The registration stores the rising sample a second time, unthinned.
  test::DayFileBytes day2;
  day2.text("08.03.2012").header(1, 5, 2).i32(1).point(0, -1, v1, 0.0);
  day2.i32(2).record(0, 100.0, v2).record(0, 100.0, v2);
  EXPECT_EQ(day2.str(), sink_.day("2012-03-08").data);
}

TEST_F(PulseModuleTest, FeedwaterAndLineValuesAgainstTheReferenceTemperature) {
  input_.values[loopPressureChannel(1)] = 15.7;
  input_.values[feedwaterBottomChannel(1)] = 200.0;
  input_.values[sgLineChannel(1)] = 150.0;
  input_.values[feedwaterBottomChannel(2)] = 200.0;  // with a NaN pressure
  Cycle(utcStamp(2012, 3, 7, 5, 4, 9));

  const auto& nozzle = Task(nozzleBottomTag(1)).m_dayData.get_Records();
  ASSERT_EQ(1u, nozzle.size());
  EXPECT_EQ(200.0, nozzle[0].m_values[0]);
  EXPECT_NEAR(-2.05 * (200.0 + kTsAt15_7), nozzle[0].m_values[1], 0.05);
  const auto& line = Task(sgLineTag(1)).m_dayData.get_Records();
  ASSERT_EQ(1u, line.size());
  EXPECT_EQ(150.0, line[0].m_values[0]);
  EXPECT_NEAR((kTsAt15_7 - 150.0) * 1.34, line[0].m_values[1], 0.05);

  EXPECT_EQ(CalcDone, State(nozzleBottomTag(1)));
  EXPECT_EQ(CalcFailed, State(nozzleTopTag(1))) << "NaN temperature";
  EXPECT_EQ(CalcFailed, State(nozzleBottomTag(2))) << "NaN pressure";
  EXPECT_TRUE(Task(nozzleBottomTag(2)).m_dayData.get_Records().empty());
}

// Loops 1 and 4 both fall back (pressure 0). In the nozzle pass loop 1 comes first and finds
// nothing remembered; loop 4 then remembers (100 + 120) / 2, which loop 1's line pass uses.
TEST_F(PulseModuleTest, ReferenceTemperatureIsFormedAgainInTheLinePass) {
  input_.values[loopPressureChannel(1)] = 0.0;
  input_.values[loopPressureChannel(4)] = 0.0;
  for (int i = 0; i < kLegChannels; ++i) {
    input_.values[hotLegChannel(4, i)] = 100.0;
    input_.values[coldLegChannel(4, i)] = 120.0;
  }
  input_.values[feedwaterBottomChannel(1)] = 200.0;
  input_.values[sgLineChannel(1)] = 150.0;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first module" : "a new module remembers nothing yet");
    NewModule();
    Cycle(utcStamp(2012, 3, 7, 5, 4, 9));
    EXPECT_EQ(CalcFailed, State(nozzleBottomTag(1)));
    EXPECT_EQ(CalcDone, State(sgLineTag(1)));
    const auto& line = Task(sgLineTag(1)).m_dayData.get_Records();
    ASSERT_EQ(1u, line.size());
    EXPECT_NEAR((110.0 - 150.0) * 1.34, line[0].m_values[1], 1e-9);
  }
}

TEST_F(PulseModuleTest, OutputRecordCarriesTheHalfCycleCounts) {
  input_.values[loopPressureChannel(1)] = 15.7;
  int second = 9;
  for (double t : {300.0, 100.0, 300.0, 100.0}) {
    input_.values[feedwaterBottomChannel(1)] = t;  // the value -2.05 * (t + Ts) swings by 410
    Cycle(utcStamp(2012, 3, 7, 5, 4, second++));
  }
  EXPECT_EQ(2, Task(nozzleBottomTag(1)).m_count);
  EXPECT_EQ(2, output_.lab_eu903[0]);
  EXPECT_EQ(0, output_.lab_eu903[1]);
  EXPECT_EQ(0, output_.jef_eu916);
  EXPECT_EQ(0x5A5A5A5A, output_.kba_eu905[3]) << "the fourth make-up slot is never written";
  EXPECT_EQ(0x5A5A5A5A, output_.jnb_eu003[3]);
}

// The lower feedwater nozzle of steam generator 1 swinging by 410 every two records: its alarm
// stands from the half-cycle that takes it past its permitted 100 full cycles, the 202nd, and
// goes on standing into the next day, as the count does; no other task's alarm stands.
TEST_F(PulseModuleTest, AlarmStandsFromTheHalfCyclePastThePermittedCycles) {
  input_.values[loopPressureChannel(1)] = 15.7;
  const PulseTasks& tasks = module().get_Tasks();
  const auto index =
      static_cast<std::size_t>(std::distance(tasks.begin(), tasks.find(nozzleBottomTag(1))));
  const auto standing = [this] {
    std::vector<AlarmState> states;
    module().alarmStates(states);
    std::string flags;
    for (const AlarmState& state : states) {
      EXPECT_FALSE(state.daily);
      flags += state.standing ? '1' : '0';
    }
    return flags;
  };
  std::string expected(23, '0');
  long second = 0;
  for (; Task(nozzleBottomTag(1)).m_count < 202 && second < 1000; ++second) {
    ASSERT_EQ(expected, standing()) << "count " << Task(nozzleBottomTag(1)).m_count;
    input_.values[feedwaterBottomChannel(1)] = second / 2 % 2 == 0 ? 300.0 : 100.0;
    timespec time = utcStamp(2012, 3, 7, 5);
    time.tv_sec += second;
    Cycle(time);
  }
  expected[index] = '1';
  EXPECT_EQ(expected, standing());
  EXPECT_EQ(
      "10LAB10EK903_XQ01, 101 full cycles beyond the permitted 100: Трубопровод питательной "
      "воды перед ПГ 1 низ",
      module().alarmText(index));
  Cycle(utcStamp(2012, 3, 8, 5, 0, 0));
  EXPECT_EQ(expected, standing()) << "the next day";
}

TEST_F(PulseModuleTest, NaNValueFailsTheCycleAndLeavesTheDetectionAlone) {
  input_.values[kConnectingUnderPressurizerChannel] = 250.0;  // -1.05 * 250
  Cycle(utcStamp(2012, 3, 7, 5, 4, 9));
  input_.values[kConnectingUnderPressurizerChannel] = kNaN;
  Cycle(utcStamp(2012, 3, 7, 5, 4, 10));
  const CPulseStored& task = Task(kConnectingUnderPressurizerTag);
  EXPECT_EQ(CalcPartial, task.m_dayData.get_Result()->m_typeTaskCalc);
  EXPECT_EQ(1u, task.m_dayData.get_Records().size());
  EXPECT_EQ(-262.5, task.m_upper.value);
  EXPECT_EQ(-262.5, task.m_lower.value);
}

// clearDayData empties every task's day data and resets its state; the counts and trackers
// go on, so the report still shows them and the module writes no block.
TEST_F(PulseModuleTest, ClearDayDataKeepsTheDetection) {
  input_.values[kConnectingUnderPressurizerChannel] = 250.0;
  Cycle(utcStamp(2012, 3, 7, 5, 4, 9));
  const tm day_start = test::calendar(2012, 3, 7, 5, 4, 9);
  ASSERT_NE("", module().dayData(day_start));
  module().clearDayData();
  for (const auto& entry : module().get_Tasks()) {
    SCOPED_TRACE(entry.first);
    EXPECT_EQ(CalcNoData, entry.second.m_dayData.get_Result()->m_typeTaskCalc);
    EXPECT_TRUE(entry.second.m_dayData.get_Records().empty());
    EXPECT_EQ(0u, entry.second.m_dayData.get_Result()->size());
  }
  EXPECT_EQ("", module().dayData(day_start));
  EXPECT_EQ(-262.5, Task(kConnectingUnderPressurizerTag).m_upper.value);
}

// BaseFunc20, read when the module is built, chooses the make-up constants: set 8 unless it is
// 0. A step of 10 at second 600 after 0.0 from second 1 gives about -35.32 with set 7 and
// -38.02 with set 8 (worked in the preprocessing tests).
TEST_F(PulseModuleTest, BaseFunc20SettingChoosesTheMakeUpConstants) {
  const struct {
    unsigned base_func20;
    double expected;
  } cases[] = {{0, -35.32}, {1, -38.02}, {2, -38.02}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base_func20);
    settings_.BaseFunc20 = c.base_func20;
    NewModule();
    CPulsePreprocessed result;
    for (int second = 1; second <= 600; ++second) {
      input_.values[makeUpChannel(1)] = second < 600 ? 0.0 : 10.0;
      clock_.updateCurrentTime(utcStamp(2012, 3, 7, 0, 0, second));
      result = CPulsePreprocessed();
      module().preprocess(input_, result);
    }
    ASSERT_EQ(makeUpTag(1), result.pulseData.at(0).second);
    EXPECT_NEAR(c.expected, result.pulseData.at(0).first.value, 0.01);
  }
}

// With a verification profile the module leaves loop 4's third and sixth hot-leg thermocouples
// out of T4, and every task stores an unthinned sample twice, the first one included.
TEST_F(PulseModuleTest, VerificationProfileReachesTheDerivationAndTheDayData) {
  CTimeIntervalArray profile;
  profile.initData(3600, 0.0);
  for (int i = 0; i < kLegChannels; ++i) input_.values[hotLegChannel(4, i)] = 300.0;
  input_.values[hotLegChannel(4, 2)] = 1000.0;
  input_.values[hotLegChannel(4, 5)] = 1000.0;
  input_.values[kConnectingAtLoopChannel] = 310.0;  // -2.55 * (310 - T4)
  const struct {
    const CTimeIntervalArray* verification;
    double t4;
    std::size_t records;
  } cases[] = {{nullptr, 3200.0 / 6.0, 1}, {&profile, 300.0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verification == nullptr ? "normal mode" : "verification mode");
    NewModule(c.verification);
    Cycle(utcStamp(2012, 3, 7, 0, 10, 0));
    const auto& records = Task(kConnectingAtLoopTag).m_dayData.get_Records();
    ASSERT_EQ(c.records, records.size());
    EXPECT_EQ(310.0, records.back().m_values[0]);
    EXPECT_NEAR(-2.55 * (310.0 - c.t4), records.back().m_values[1], 1e-9);
  }
}

}  // namespace

}  // namespace tolmo
