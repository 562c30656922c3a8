// The stratification module: its day report, its day-data blocks, the output record and the
// day files across a change of day and a restart.
#include "engine/stratification/stratification_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/daydata/StratifResidual.h"
#include "engine/stratification/stratification_report.h"

namespace tolmo {

namespace {

constexpr long kMarch7At5 = 1331096400;  // 2012-03-07 05:00:00 UTC

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

int32_t int32At(const std::string& bytes, std::size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

CTolmoInput steadyInput(long seconds) {
  CTolmoInput input{};
  input.time = {seconds, 0};
  for (double& value : input.values) value = 250.0;
  return input;
}

TEST(StratificationReport, QuietDayMatchesTheWorkedFixture) {
  CStratificationValues tasks;
  tasks.initTaskList();
  EXPECT_EQ(readFile(std::string(FIXTURE_DIR) + "/quiet_day_report.txt"),
            stratificationReport(tasks));
}

// The alarm table compares the signed maximum with the limit: -45.5 had exceeded the limit
// by magnitude during the day, yet only +45.5 has an alarm line.
TEST(StratificationReport, AlarmLineOnlyForAPositiveMaximumAboveTheLimit) {
  CStratificationValues tasks;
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

class StratificationModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    char pattern[] = "/tmp/strat_module_XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::unique_ptr<CStratificationModule> makeModule() {
    return std::make_unique<CStratificationModule>(std::vector<std::string>{folder_}, &clock_);
  }
  void runAt(CStratificationModule& module, long seconds) {
    clock_.updateCurrentTime({seconds, 0});
    module.run(steadyInput(seconds), &output_);
  }
  std::string dayFile(const char* day, const char* suffix) {
    return folder_ + "/brk1_2012_03/brk1_2012_03_" + day + suffix;
  }

  std::string folder_;
  CReportManager clock_;
  CTolmoOutput output_{};
};

// Each field of the output record carries its own task's maximum or last value.
TEST_F(StratificationModuleTest, OutputRecordFields) {
  auto module = makeModule();
  CStratificationValues& tasks = module->get_Values();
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
  module->fillOutputData(&output_);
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
// day's first value, not the old day's maximum.
TEST_F(StratificationModuleTest, FirstCycleOfANewDayShowsTheNewDay) {
  auto module = makeModule();
  runAt(*module, kMarch7At5);
  module->get_Values().m_hotLegs[0].m_maxValue = 55.0;
  runAt(*module, kMarch7At5 + 86400);
  EXPECT_EQ(0.0, output_.max_hot_leg[0]);
  EXPECT_NE(std::string::npos,
            readFile(dayFile("07", "_TolmoT.tol")).find("55" + std::string(28, ' ') + "40"));
}

TEST_F(StratificationModuleTest, ModuleThatNeverRanWritesNothing) {
  makeModule().reset();
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/brk1_2012_03"));
}

// Block of one task after one cycle: kind 2, number, 2 values, no residual, one record of
// 4 + 2 x 8 bytes: 40 bytes. Tasks follow the list order.
TEST_F(StratificationModuleTest, DayDataHoldsOneBlockPerCalculatedTaskInListOrder) {
  auto module = makeModule();
  runAt(*module, kMarch7At5);
  module.reset();
  const std::string data = readFile(dayFile("07", "_TolmoT.dat"));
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
// afresh, so the new day's blocks hold one record each.
TEST_F(StratificationModuleTest, ChangeOfDayWritesEachDayIntoItsOwnFiles) {
  auto module = makeModule();
  runAt(*module, kMarch7At5);
  runAt(*module, kMarch7At5 + 1);
  runAt(*module, kMarch7At5 + 86400);
  module.reset();
  const std::string old_day = readFile(dayFile("07", "_TolmoT.dat"));
  const std::string new_day = readFile(dayFile("08", "_TolmoT.dat"));
  ASSERT_EQ(14u * 60u, old_day.size()) << "two records per task";
  EXPECT_EQ(2, int32At(old_day, 16));
  ASSERT_EQ(14u * 40u, new_day.size()) << "one record per task";
  for (const char* day : {"07", "08"}) {
    const std::string report = readFile(dayFile(day, "_TolmoT.tol"));
    EXPECT_EQ(0u, report.find("Отчет по задачам стратификация теплоносителя:")) << day;
    EXPECT_EQ(report.rfind("Отчет"), 0u) << "one report in the file of day " << day;
  }
}

// A cycle on an all-NaN record still runs every task: the NaN value is stored as a sample,
// while the day maximum and the last value keep what they were.
TEST_F(StratificationModuleTest, AllChannelsNaNStillRunsAndKeepsTheDaySummary) {
  auto module = makeModule();
  runAt(*module, kMarch7At5);
  CStratificationInfo& hot1 = module->get_Values().m_hotLegs[0];
  hot1.m_maxValue = 30.0;
  hot1.m_lastValue = 12.5;
  CTolmoInput nan_input = steadyInput(kMarch7At5 + 3600);
  for (double& value : nan_input.values) value = std::numeric_limits<double>::quiet_NaN();
  clock_.updateCurrentTime(nan_input.time);
  EXPECT_EQ(0, module->run(nan_input, &output_));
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

// clearDayData empties the day data and resets the calculation state, but leaves the day
// summary: a task back in the state "no data" writes no block, and the summary of the report
// shows the "no data" text for all fourteen tasks.
TEST_F(StratificationModuleTest, ClearedDayDataWritesNoBlocks) {
  auto module = makeModule();
  runAt(*module, kMarch7At5);
  CStratificationInfo& surge = module->get_Values().m_surgeLine;
  surge.m_maxValue = 61.0;
  static_cast<CStratifTaskResult*>(surge.m_dayData.get_Result())->add(18000, 61.0, 0.0, 61.0);
  module->clearDayData();
  module->get_Values().forEachInListOrder([](const CStratificationInfo& task) {
    EXPECT_EQ(CalcNoData, task.m_dayData.get_Result()->m_typeTaskCalc);
    EXPECT_EQ(0u, task.m_dayData.get_Result()->size());
    EXPECT_TRUE(task.m_dayData.get_Records().empty());
  });
  EXPECT_EQ(61.0, surge.m_maxValue);
  module.reset();
  EXPECT_EQ(0u, readFile(dayFile("07", "_TolmoT.dat")).size());
  const std::string report = readFile(dayFile("07", "_TolmoT.tol"));
  const std::string no_data = "\nнет данных о расчете задачи\n";
  std::size_t count = 0;
  for (std::size_t at = report.find(no_data); at != std::string::npos;
       at = report.find(no_data, at + 1)) {
    ++count;
  }
  EXPECT_EQ(14u, count);
  EXPECT_NE(std::string::npos,
            report.find("10JEF10EK904_XQ01             Сигнализация превышения"));
}

// Every output folder receives the same report and the same blocks.
TEST_F(StratificationModuleTest, EveryOutputFolderGetsTheSameDay) {
  char pattern[] = "/tmp/strat_module_XXXXXX";
  const std::string second_folder = mkdtemp(pattern);
  {
    CStratificationModule module({folder_, second_folder}, &clock_);
    runAt(module, kMarch7At5);
    runAt(module, kMarch7At5 + 1);
  }
  for (const char* suffix : {"_TolmoT.tol", "_TolmoT.dat"}) {
    const std::string first = readFile(dayFile("07", suffix));
    EXPECT_FALSE(first.empty()) << suffix;
    EXPECT_EQ(first, readFile(second_folder + "/brk1_2012_03/brk1_2012_03_07" + suffix)) << suffix;
  }
  std::filesystem::remove_all(second_folder);
}

// Both day files are opened for appending: a restart on the same day continues them.
TEST_F(StratificationModuleTest, RestartOnTheSameDayAppends) {
  for (int start = 0; start < 2; ++start) {
    auto module = makeModule();
    runAt(*module, kMarch7At5 + start * 60);
  }
  EXPECT_EQ(2u * 14u * 40u, readFile(dayFile("07", "_TolmoT.dat")).size());
  const std::string report = readFile(dayFile("07", "_TolmoT.tol"));
  const std::string title = "Отчет по задачам стратификация теплоносителя:";
  EXPECT_EQ(0u, report.find(title));
  EXPECT_NE(std::string::npos, report.find(title, title.size()));
}

}  // namespace

}  // namespace tolmo
