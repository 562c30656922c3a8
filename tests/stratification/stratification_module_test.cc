// The stratification module: its day report, its day-data blocks, the output record, and what
// it hands to the day files across a change of day.
#include "engine/stratification/stratification_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/daydata/StratifResidual.h"
#include "engine/runtime/channel_table.h"
#include "engine/runtime/time_zone.h"
#include "engine/service/day_writer.h"
#include "engine/stratification/stratification_report.h"
#include "tests/support/calendar.h"
#include "tests/support/files.h"
#include "tests/support/string_day_sink.h"

namespace tolmo {

namespace {

const time_t kMarch7At5 = test::utcSeconds(2012, 3, 7, 5);

std::string quietDayReport() {
  return test::readFile(std::string(FIXTURE_DIR) + "/quiet_day_report.txt");
}

int32_t int32At(const std::string& bytes, std::size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

CTolmoInput steadyInput(time_t seconds) {
  CTolmoInput input{};
  input.time = {seconds, 0};
  for (double& value : input.values) value = 250.0;
  return input;
}

// A new module's report is the quiet day: no alarm, every maximum 0 at "нет данных" and every
// task without data.
TEST(StratificationReport, QuietDayMatchesTheWorkedFixture) {
  CReportManager clock(utcTimeZone());
  const CStratificationModule module(&clock, CSettings(), nullptr);
  EXPECT_EQ(quietDayReport(), module.dayReport());
}

// The alarm table compares the signed maximum with the limit: -45.5 had exceeded the limit
// by magnitude during the day, yet only +45.5 has an alarm line.
TEST(StratificationReport, AlarmLineOnlyForAPositiveMaximumAboveTheLimit) {
  CStratificationValues tasks(false);
  tasks.initTaskList();
  CStratificationInfo& task = tasks.m_feedwater[1];
  const struct {
    double maximum;
    const char* alarm;
    const char* shown;
  } cases[] = {
      {45.5,
       "10LAB20EK902_XQ01             Сигнализация превышения максимального значения "
       "стратификации патрубка питательной воды ПГ 2\n",
       "45.5"},
      {-45.5, "", "-45.5"},
      {40.0, "", "40"},
      {12.7323954, "", "12.7324"},
  };
  for (const auto& c : cases) {
    task.m_maxValue = c.maximum;
    task.m_maxTime = "2012.03.07_05:04:09";
    EXPECT_EQ(c.alarm, stratificationAlarmLine(task)) << c.maximum;
    EXPECT_EQ(std::string("10LAB20FM902_XQ01             2012.03.07_05:04:09      ") + c.shown +
                  std::string(30 - std::strlen(c.shown), ' ') + "40" + std::string(28, ' ') +
                  "Максимальное значение стратификации патрубка питательной воды ПГ 2, °C\n",
              stratificationValueLine(task))
        << c.maximum;
  }
}

// The module in the engine's order of a cycle: the clock takes the record's time, the day
// writer switches the day if it changed, then the module runs.
class StratificationModuleTest : public ::testing::Test {
 protected:
  StratificationModuleTest() {
    modules_.push_back(std::make_unique<CStratificationModule>(&clock_, settings_, nullptr));
  }

  CStratificationModule& module() { return static_cast<CStratificationModule&>(*modules_[0]); }
  void run(const CTolmoInput& input) {
    clock_.updateCurrentTime(input.time);
    writer_.onRecord(modules_);
    EXPECT_EQ(0, module().run(input, &output_));
  }
  void runAt(time_t seconds) { run(steadyInput(seconds)); }

  CReportManager clock_{utcTimeZone()};
  CSettings settings_;
  ModuleList modules_;
  test::StringDaySink sink_;
  DayWriter writer_{sink_, clock_};
  CTolmoOutput output_{};
};

// Each field of the output record carries its own task's maximum or last value.
TEST_F(StratificationModuleTest, OutputRecordFields) {
  CStratificationValues& tasks = module().get_Values();
  for (int i = 0; i < 4; ++i) {
    tasks.m_hotLegs[i].m_maxValue = 10 + i;
    tasks.m_coldLegs[i].m_maxValue = 20 + i;
    tasks.m_feedwater[i].m_maxValue = 30 + i;
    tasks.m_hotLegs[i].m_lastValue = 40 + i;
    tasks.m_coldLegs[i].m_lastValue = 50 + i;
  }
  tasks.m_surgeLine.m_maxValue = 60;
  tasks.m_surgeLine.m_lastValue = 61;
  tasks.m_sprayNozzle.m_maxValue = 70;
  module().fillOutputData(&output_);
  const struct {
    std::size_t offset;
    double value;
  } cases[] = {{88, 30},  {96, 31},  {104, 32}, {112, 33}, {120, 70}, {128, 60},
               {136, 10}, {144, 11}, {152, 12}, {160, 13}, {168, 20}, {176, 21},
               {184, 22}, {192, 23}, {200, 40}, {208, 41}, {216, 42}, {224, 43},
               {232, 50}, {240, 51}, {248, 52}, {256, 53}, {264, 61}};
  const char* bytes = reinterpret_cast<const char*>(&output_);
  for (const auto& c : cases) {
    double value = 0;
    std::memcpy(&value, bytes + c.offset, sizeof value);
    EXPECT_EQ(c.value, value) << "offset " << c.offset;
  }
}

// The change of day comes before the computation: the first cycle of a day shows that
// day's first value, not the old day's maximum, which the old day's report keeps.
TEST_F(StratificationModuleTest, FirstCycleOfANewDayShowsTheNewDay) {
  runAt(kMarch7At5);
  module().get_Values().m_hotLegs[0].m_maxValue = 55.0;
  runAt(kMarch7At5 + 86400);
  EXPECT_EQ(0.0, output_.max_hot_leg[0]);
  EXPECT_NE(std::string::npos,
            sink_.day("2012-03-07").report.find("55" + std::string(28, ' ') + "40"));
}

// Block of one task after one cycle: kind 2, number, 2 values, no residual, one record of
// 4 + 2 x 8 bytes: 40 bytes. Tasks follow the list order; a task never calculated has none.
TEST_F(StratificationModuleTest, DayDataHoldsOneBlockPerCalculatedTaskInListOrder) {
  const tm day_start = test::calendar(2012, 3, 7, 5);
  EXPECT_EQ("", module().dayData(day_start)) << "nothing calculated yet";
  runAt(kMarch7At5);
  const std::string data = module().dayData(day_start);
  ASSERT_EQ(14u * 40u, data.size());
  const int numbers[] = {7, 9, 11, 13, 8, 10, 12, 14, 3, 4, 5, 6, 2, 1};
  for (int i = 0; i < 14; ++i) {
    const std::size_t block = 40 * i;
    EXPECT_EQ(2, int32At(data, block)) << "block " << i;
    EXPECT_EQ(numbers[i], int32At(data, block + 4)) << "block " << i;
    EXPECT_EQ(2, int32At(data, block + 8));
    EXPECT_EQ(0, int32At(data, block + 12)) << "no residual";
    EXPECT_EQ(1, int32At(data, block + 16)) << "one record";
    EXPECT_EQ(18000, int32At(data, block + 20));
  }
  const std::string spray_block = data.substr(13 * 40);
  EXPECT_EQ(std::string("\x02\0\0\0\x01\0\0\0\x02\0\0\0\0\0\0\0\x01\0\0\0\x50\x46\0\0", 24) +
                std::string(16, '\0'),
            spray_block);
}

// The old day's files get the old day only: after the change of day the day data starts
// afresh, so the new day's blocks hold one record each, and the day summary starts again, so
// the old day's alarm is not repeated.
TEST_F(StratificationModuleTest, ChangeOfDayWritesEachDayIntoItsOwnFiles) {
  runAt(kMarch7At5);
  runAt(kMarch7At5 + 1);
  module().get_Values().m_surgeLine.m_maxValue = 61.0;
  runAt(kMarch7At5 + 86400);
  writer_.finish(modules_);

  ASSERT_EQ(2u, sink_.days().size());
  const std::string old_day = sink_.day("2012-03-07").data;
  const std::string new_day = sink_.day("2012-03-08").data;
  ASSERT_EQ(10u + 14u * 60u, old_day.size()) << "the date, then two records per task";
  EXPECT_EQ("07.03.2012", old_day.substr(0, 10));
  EXPECT_EQ(2, int32At(old_day, 10 + 16));
  ASSERT_EQ(10u + 14u * 40u, new_day.size()) << "the date, then one record per task";
  EXPECT_EQ("08.03.2012", new_day.substr(0, 10));
  EXPECT_EQ(1, int32At(new_day, 10 + 16));

  const std::string alarm =
      "10JEF10EK904_XQ01             Сигнализация превышения максимального значения "
      "стратификации соединительного трубопровода на горизонтальном участке\n";
  for (const char* day : {"2012-03-07", "2012-03-08"}) {
    const std::string& report = sink_.day(day).report;
    EXPECT_EQ(0u, report.find("Отчет по задачам стратификация теплоносителя:")) << day;
    EXPECT_EQ(1u, countOf(report, "Отчет")) << "one report in the file of day " << day;
    EXPECT_EQ(std::string(day) == "2012-03-07" ? 1u : 0u, countOf(report, alarm)) << day;
  }
}

// A cycle on an all-NaN record still runs every task: the NaN value is stored as a sample,
// while the day maximum and the last value keep what they were.
// A feedwater line whose top lies 50 °C above its bottom stratifies by 4/π × 50 = 63.662 °C
// once the integrators of its two sectors are full (300 samples): its exceedance of 40 °C is
// registered then, and its alarm (the ninth in list order) stands, alone, until the day's
// content is cleared. Every alarm of the module is one of the day.
TEST_F(StratificationModuleTest, ExceedanceAlarmStandsFromItsRegistrationUntilTheDayIsCleared) {
  CTolmoInput input = steadyInput(kMarch7At5);
  input.values[feedwaterTopChannel(1)] = 300.0;
  input.values[feedwaterBottomChannel(1)] = 250.0;
  const auto standing = [this] {
    std::vector<AlarmState> states;
    module().alarmStates(states);
    std::string flags;
    for (const AlarmState& state : states) {
      EXPECT_TRUE(state.daily);
      flags += state.standing ? '1' : '0';
    }
    return flags;
  };
  for (int i = 0; i < 299; ++i) {
    input.time.tv_sec = kMarch7At5 + i;
    run(input);
    ASSERT_EQ("00000000000000", standing()) << "record " << i;
  }
  input.time.tv_sec = kMarch7At5 + 299;
  run(input);
  EXPECT_EQ("00000000100000", standing());
  EXPECT_EQ(
      "10LAB10EK902_XQ01, stratification 63.662 °C beyond the permitted 40 °C: Трубопровод "
      "питательной воды перед ПГ-1",
      module().alarmText(8));
  module().clearDayData();
  EXPECT_EQ("00000000000000", standing());
}

TEST_F(StratificationModuleTest, AllChannelsNaNStillRunsAndKeepsTheDaySummary) {
  runAt(kMarch7At5);
  CStratificationInfo& hot1 = module().get_Values().m_hotLegs[0];
  hot1.m_maxValue = 30.0;
  hot1.m_lastValue = 12.5;
  CTolmoInput nan_input = steadyInput(kMarch7At5 + 3600);
  for (double& value : nan_input.values) value = std::numeric_limits<double>::quiet_NaN();
  run(nan_input);
  EXPECT_EQ(30.0, output_.max_hot_leg[0]);
  EXPECT_EQ(12.5, output_.value_hot_leg[0]);
  EXPECT_EQ(0.0, output_.value_surge);
  const auto& records = hot1.m_dayData.get_Records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(21600, records[1].m_time);
  EXPECT_TRUE(std::isnan(records[1].m_values[0]));
  EXPECT_EQ(0.0, records[1].m_values[1]);
  EXPECT_EQ(CalcDone, hot1.m_dayData.get_Result()->m_typeTaskCalc);
}

// clearDayData empties the day data, resets the calculation state and the day summary: the
// module writes no block and reports the quiet day again.
TEST_F(StratificationModuleTest, ClearedDayIsTheQuietDayAgain) {
  runAt(kMarch7At5);
  CStratificationInfo& surge = module().get_Values().m_surgeLine;
  surge.m_maxValue = 61.0;
  surge.m_maxTime = "2012.03.07_05:00:00";
  surge.m_lastValue = 12.5;
  static_cast<CStratifTaskResult*>(surge.m_dayData.get_Result())->add(18000, 61.0, 0.0, 61.0);
  module().clearDayData();
  module().get_Values().forEachInListOrder([](const CStratificationInfo& task) {
    SCOPED_TRACE(task.m_valueTag);
    EXPECT_EQ(CalcNoData, task.m_dayData.get_Result()->m_typeTaskCalc);
    EXPECT_EQ(0u, task.m_dayData.get_Result()->size());
    EXPECT_TRUE(task.m_dayData.get_Records().empty());
    EXPECT_EQ(0.0, task.m_maxValue);
    EXPECT_EQ("нет данных", task.m_maxTime);
    EXPECT_EQ(0.0, task.m_lastValue);
    EXPECT_EQ(0, task.m_lastTime);
  });
  EXPECT_EQ("", module().dayData(test::calendar(2012, 3, 7, 5)));
  EXPECT_EQ(quietDayReport(), module().dayReport());
}

// The SecondAngle setting, read when the module is built, places the leg sensors 60° apart
// when it is 0 and 30° apart otherwise: the boundary after the bottom sector is at -60° or -30°.
TEST(StratificationModuleSettings, SecondAngleChoosesTheSensorAngles) {
  const struct {
    unsigned second_angle;
    double boundary;
  } cases[] = {{0, -M_PI / 3}, {1, -M_PI / 6}, {2, -M_PI / 6}};
  for (const auto& c : cases) {
    CReportManager clock(utcTimeZone());
    CSettings settings;
    settings.SecondAngle = c.second_angle;
    CStratificationModule module(&clock, settings, nullptr);
    module.get_Values().forEachInListOrder([&c](const CStratificationInfo& task) {
      if (task.m_angleType != StratTaskHotLeg && task.m_angleType != StratTaskColdLeg) return;
      EXPECT_DOUBLE_EQ(c.boundary, task.m_angles.at(1))
          << task.m_valueTag << ", SecondAngle " << c.second_angle;
    });
  }
}

// In verification mode every task stores an unthinned sample twice, the first one included.
TEST(StratificationModuleSettings, VerificationProfileReachesEveryTask) {
  CTimeIntervalArray profile;
  profile.initData(3600, 0.0);
  for (const CTimeIntervalArray* verification :
       {static_cast<const CTimeIntervalArray*>(nullptr),
        static_cast<const CTimeIntervalArray*>(&profile)}) {
    CReportManager clock(utcTimeZone());
    CStratificationModule module(&clock, CSettings(), verification);
    const CTolmoInput input = steadyInput(kMarch7At5);
    clock.updateCurrentTime(input.time);
    CTolmoOutput output{};
    module.run(input, &output);
    const std::size_t expected = verification == nullptr ? 1u : 2u;
    module.get_Values().forEachInListOrder([expected](const CStratificationInfo& task) {
      EXPECT_EQ(expected, task.m_dayData.get_Records().size()) << task.m_valueTag;
    });
  }
}

}  // namespace

}  // namespace tolmo
