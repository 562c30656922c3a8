#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/pulsation/tpulse_module.h"
#include "tests/pulsation/pulse_test_support.h"

namespace tolmo {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kTsAt15_7 = 348.18;  // 178.96 * 15.7^0.2417

class PulseModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pulse_test::UseUtc(); }
  void SetUp() override {
    g_Settings.VerifyMode = 0;
    g_Settings.BaseFunc20 = 1;
    char pattern[] = "/tmp/pulse_module_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    for (double& value : input_.values) value = kNaN;
    std::memset(&output_, 0x5A, sizeof output_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::unique_ptr<CPulseModule> Module(int folders = 1) {
    std::vector<std::string> paths;
    for (int i = 0; i < folders; ++i) paths.push_back(root_ + "/out" + std::to_string(i));
    return std::make_unique<CPulseModule>(paths, &clock_);
  }
  // One engine cycle: the clock takes the record's time, then the module runs.
  void Cycle(CPulseModule& module, const timespec& time) {
    clock_.updateCurrentTime(time);
    EXPECT_EQ(0, module.run(input_, &output_));
  }
  std::string DayFile(int day, const char* suffix, int folder = 0) const {
    char name[64];
    std::snprintf(name, sizeof name, "/brk1_2012_03/brk1_2012_03_%02d_TolmoT%s", day, suffix);
    return pulse_test::ReadFile(root_ + "/out" + std::to_string(folder) + name);
  }
  static const CPulseStored& Task(const CPulseModule& module, const std::string& tag) {
    return module.get_Tasks().at(tag);
  }
  static TTypeTaskCalc State(const CPulseModule& module, const std::string& tag) {
    return Task(module, tag).m_dayData.get_Result()->m_typeTaskCalc;
  }

  pulse_test::SettingsGuard settings_;
  std::string root_;
  CReportManager clock_;
  CTolmoInput input_{};
  CTolmoOutput output_;
};

TEST_F(PulseModuleTest, FirstRunStartsEveryDataFileWithTheDate) {
  auto module = Module(2);
  Cycle(*module, pulse_test::Stamp(2012, 3, 7, 5, 4, 9));
  for (int folder : {0, 1}) {
    EXPECT_EQ("07.03.2012", DayFile(7, ".dat", folder)) << folder;
    EXPECT_EQ("", DayFile(7, ".tol", folder)) << folder;
  }
  Cycle(*module, pulse_test::Stamp(2012, 3, 7, 5, 4, 10));
  EXPECT_EQ("07.03.2012", DayFile(7, ".dat"));
}

TEST_F(PulseModuleTest, ModuleThatNeverRanWritesNothing) {
  Module().reset();
  EXPECT_FALSE(std::filesystem::exists(root_ + "/out0"));
}

// Day 1 only the lower spray nozzle (channel 63) has a value, day 2 only the upper one
// (channel 62). While their windows fill, their values are 0.0 (c3 is 0 for both sets).
TEST_F(PulseModuleTest, EachDayFileHoldsThatDaysBlocksAndReport) {
  auto module = Module();
  input_.values[63] = 250.0;
  Cycle(*module, pulse_test::Stamp(2012, 3, 7, 23, 59, 58));
  Cycle(*module, pulse_test::Stamp(2012, 3, 7, 23, 59, 59));
  input_.values[63] = kNaN;
  input_.values[62] = 40.0;
  Cycle(*module, pulse_test::Stamp(2012, 3, 8, 0, 0, 0));
  module.reset();

  using pulse_test::Bytes;
  Bytes day1;
  day1.text("07.03.2012").head(1).count(0);  // the lower spray nozzle is task number 1
  day1.count(2).record(86398, 250.0, 0.0).record(86399, 250.0, 0.0);
  EXPECT_EQ(day1.str(), DayFile(7, ".dat"));
  // Day 2: the lower nozzle failed in every cycle of the day and writes no block.
  Bytes day2;
  day2.text("08.03.2012").head(2).count(0).count(1).record(0, 40.0, 0.0);
  EXPECT_EQ(day2.str(), DayFile(8, ".dat"));

  const std::string report1 = DayFile(7, ".tol");
  const std::string report2 = DayFile(8, ".tol");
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
  auto module = Module();
  input_.values[48] = 0.0;
  for (int channel = 0; channel < 6; ++channel) input_.values[channel] = 280.0;
  for (int channel = 24; channel < 30; ++channel) input_.values[channel] = 300.0;
  input_.values[56] = 300.0;
  Cycle(*module, pulse_test::Stamp(2012, 3, 7, 23, 59, 59));
  input_.values[56] = 100.0;  // a rise of 410
  Cycle(*module, pulse_test::Stamp(2012, 3, 8, 0, 0, 0));
  module.reset();

  const double v1 = -2.05 * 300.0 + 290.0 * -2.05;
  const double v2 = -2.05 * 100.0 + 290.0 * -2.05;
  using pulse_test::Bytes;
  Bytes day1;
  day1.text("07.03.2012").head(5).count(0).count(1).record(86399, 300.0, v1);
  EXPECT_EQ(day1.str(), DayFile(7, ".dat"));
  // The registration stores the rising sample a second time, unthinned.
  Bytes day2;
  day2.text("08.03.2012").head(5).count(1).point(0, -1, v1);
  day2.count(2).record(0, 100.0, v2).record(0, 100.0, v2);
  EXPECT_EQ(day2.str(), DayFile(8, ".dat"));
}

TEST_F(PulseModuleTest, FeedwaterAndLineValuesAgainstTheReferenceTemperature) {
  auto module = Module();
  input_.values[48] = 15.7;   // loop 1 pressure
  input_.values[56] = 200.0;  // loop 1 nozzle, bottom
  input_.values[70] = 150.0;  // loop 1 steam-generator line
  input_.values[57] = 200.0;  // loop 2 nozzle, bottom, with a NaN pressure
  Cycle(*module, pulse_test::Stamp(2012, 3, 7, 5, 4, 9));

  const auto& nozzle = Task(*module, "10LAB10EU903_XQ01").m_dayData.get_Records();
  ASSERT_EQ(1u, nozzle.size());
  EXPECT_EQ(200.0, nozzle[0].m_values[0]);
  EXPECT_NEAR(-2.05 * (200.0 + kTsAt15_7), nozzle[0].m_values[1], 0.05);
  const auto& line = Task(*module, "10JNB10EU003_XQ01").m_dayData.get_Records();
  ASSERT_EQ(1u, line.size());
  EXPECT_EQ(150.0, line[0].m_values[0]);
  EXPECT_NEAR((kTsAt15_7 - 150.0) * 1.34, line[0].m_values[1], 0.05);

  EXPECT_EQ(CalcDone, State(*module, "10LAB10EU903_XQ01"));
  EXPECT_EQ(CalcFailed, State(*module, "10LAB10EU902_XQ01")) << "NaN temperature";
  EXPECT_EQ(CalcFailed, State(*module, "10LAB20EU903_XQ01")) << "NaN pressure";
  EXPECT_TRUE(Task(*module, "10LAB20EU903_XQ01").m_dayData.get_Records().empty());
}

// Loops 1 and 4 both fall back (pressure 0). In the nozzle pass loop 1 comes first and finds
// nothing remembered; loop 4 then remembers (100 + 120) / 2, which loop 1's line pass uses.
TEST_F(PulseModuleTest, ReferenceTemperatureIsFormedAgainInTheLinePass) {
  input_.values[48] = 0.0;
  input_.values[51] = 0.0;
  for (int channel = 18; channel < 24; ++channel) input_.values[channel] = 100.0;
  for (int channel = 42; channel < 48; ++channel) input_.values[channel] = 120.0;
  input_.values[56] = 200.0;
  input_.values[70] = 150.0;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first module" : "a new module remembers nothing yet");
    auto module = Module();
    Cycle(*module, pulse_test::Stamp(2012, 3, 7, 5, 4, 9));
    EXPECT_EQ(CalcFailed, State(*module, "10LAB10EU903_XQ01"));
    EXPECT_EQ(CalcDone, State(*module, "10JNB10EU003_XQ01"));
    const auto& line = Task(*module, "10JNB10EU003_XQ01").m_dayData.get_Records();
    ASSERT_EQ(1u, line.size());
    EXPECT_NEAR((110.0 - 150.0) * 1.34, line[0].m_values[1], 1e-9);
  }
}

TEST_F(PulseModuleTest, OutputRecordCarriesTheHalfCycleCounts) {
  auto module = Module();
  input_.values[48] = 15.7;
  int second = 9;
  for (double t : {300.0, 100.0, 300.0, 100.0}) {
    input_.values[56] = t;  // the value -2.05 * (t + Ts) swings by 410
    Cycle(*module, pulse_test::Stamp(2012, 3, 7, 5, 4, second++));
  }
  EXPECT_EQ(2, Task(*module, "10LAB10EU903_XQ01").m_count);
  EXPECT_EQ(2, output_.lab_eu903[0]);
  EXPECT_EQ(0, output_.lab_eu903[1]);
  EXPECT_EQ(0, output_.jef_eu916);
  EXPECT_EQ(0x5A5A5A5A, output_.kba_eu905[3]) << "the fourth make-up slot is never written";
  EXPECT_EQ(0x5A5A5A5A, output_.jnb_eu003[3]);
}

TEST_F(PulseModuleTest, NaNValueFailsTheCycleAndLeavesTheDetectionAlone) {
  auto module = Module();
  input_.values[60] = 250.0;  // connecting line under the pressuriser: -1.05 * 250
  Cycle(*module, pulse_test::Stamp(2012, 3, 7, 5, 4, 9));
  input_.values[60] = kNaN;
  Cycle(*module, pulse_test::Stamp(2012, 3, 7, 5, 4, 10));
  const CPulseStored& task = Task(*module, "10JEF10EU926_XQ01");
  EXPECT_EQ(CalcPartial, task.m_dayData.get_Result()->m_typeTaskCalc);
  EXPECT_EQ(1u, task.m_dayData.get_Records().size());
  EXPECT_EQ(-262.5, task.m_upper.value);
  EXPECT_EQ(-262.5, task.m_lower.value);
}

}  // namespace

}  // namespace tolmo
