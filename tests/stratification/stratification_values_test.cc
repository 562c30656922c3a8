// The catalogue of the fourteen stratification tasks and the sector values it reads from an
// input record.
#include "engine/stratification/stratification_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/runtime/Settings.h"

namespace tolmo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

CStratificationValues makeCatalogue() {
  CStratificationValues tasks;
  tasks.initTaskList();
  return tasks;
}

// Channel i holds 100 + i, so every sector shows which channels fed it.
CTolmoInput numberedInput() {
  CTolmoInput input{};
  for (int i = 0; i < kInputChannels; ++i) input.values[i] = 100.0 + i;
  return input;
}

TEST(StratificationCatalogue, NumbersTitlesTagsAndLimits) {
  const CStratificationValues tasks = makeCatalogue();
  const struct {
    const CStratificationInfo* task;
    int number;
    const char* title;
    const char* value_tag;
    const char* alarm_tag;
    double limit;
  } cases[] = {
      {&tasks.m_surgeLine, 2, "Соединительный трубопровод на горизонтальном участке у KД",
       "10JEF10FM904_XQ01", "10JEF10EK904_XQ01", 60.0},
      {&tasks.m_sprayNozzle, 1, "Патрубок впрыска в КД", "10JEF10FM903_XQ01", "10JEF10EK903_XQ01",
       40.0},
      {&tasks.m_feedwater[0], 3, "Трубопровод питательной воды перед ПГ-1", "10LAB10FM902_XQ01",
       "10LAB10EK902_XQ01", 40.0},
      {&tasks.m_feedwater[3], 6, "Трубопровод питательной воды перед ПГ-4", "10LAB40FM902_XQ01",
       "10LAB40EK902_XQ01", 40.0},
      {&tasks.m_hotLegs[0], 7, "Cтратификация горячей нитки ГЦT петли № 1", "10JEC11FM902_XQ01",
       "10JEC11EK902_XQ01", 40.0},
      {&tasks.m_hotLegs[3], 13, "Cтратификация горячей нитки ГЦT петли № 4", "10JEC41FM902_XQ01",
       "10JEC41EK902_XQ01", 40.0},
      {&tasks.m_coldLegs[0], 8, "Cтратификация холодной нитки ГЦT петли № 1", "10JEC13FM902_XQ01",
       "10JEC13EK902_XQ01", 40.0},
      {&tasks.m_coldLegs[2], 12, "Cтратификация холодной нитки ГЦT петли № 3", "10JEC33FM902_XQ01",
       "10JEC33EK902_XQ01", 40.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.number, c.task->m_dayData.m_id) << c.title;
    EXPECT_EQ(c.title, c.task->m_dayData.m_name);
    EXPECT_EQ(c.value_tag, c.task->m_valueTag);
    EXPECT_EQ(c.alarm_tag, c.task->m_alarmTag);
    EXPECT_EQ(c.limit, c.task->m_limit);
    EXPECT_EQ(2, c.task->m_dayData.m_valueCount);
    EXPECT_EQ((std::vector<double>{1.0, 1.0}), c.task->m_dayData.get_Ustav());
  }
}

// The leg titles begin with the Latin C and spell "ГЦT" with a Latin T; the surge line's
// "KД" has a Latin K. The value and alarm texts are all Cyrillic.
TEST(StratificationCatalogue, TitlesKeepTheirLatinLetters) {
  const CStratificationValues tasks = makeCatalogue();
  const std::string& hot4 = tasks.m_hotLegs[3].m_dayData.m_name;
  EXPECT_EQ('C', hot4[0]);
  EXPECT_EQ('4', hot4.back());
  const std::size_t loop_word = hot4.find(" петли");
  ASSERT_NE(std::string::npos, loop_word);
  EXPECT_EQ('T', hot4[loop_word - 1]);
  EXPECT_NE(std::string::npos, tasks.m_surgeLine.m_dayData.m_name.find(" K\xD0\x94"));
  EXPECT_EQ("Максимальное значение стратификации для горячей нитки петли #4 ГЦТ, °C",
            tasks.m_hotLegs[3].m_valueText);
  EXPECT_EQ(
      "Сигнализация превышения максимального значения стратификации для холодной нитки петли "
      "#2 ГЦТ",
      tasks.m_coldLegs[1].m_alarmText);
  EXPECT_EQ("Максимальное значение стратификации патрубка впрыска в КД, °C",
            tasks.m_sprayNozzle.m_valueText);
  EXPECT_EQ(
      "Сигнализация превышения максимального значения стратификации патрубка питательной "
      "воды ПГ 3",
      tasks.m_feedwater[2].m_alarmText);
}

TEST(StratificationCatalogue, EveryNumberFromOneToFourteenOnce) {
  const CStratificationValues tasks = makeCatalogue();
  std::vector<int> numbers;
  tasks.forEachInListOrder(
      [&numbers](const CStratificationInfo& task) { numbers.push_back(task.m_dayData.m_id); });
  EXPECT_EQ((std::vector<int>{7, 9, 11, 13, 8, 10, 12, 14, 3, 4, 5, 6, 2, 1}), numbers);
  std::vector<int> cycle;
  tasks.forEachInCycleOrder(
      [&cycle](const CStratificationInfo& task) { cycle.push_back(task.m_dayData.m_id); });
  EXPECT_EQ((std::vector<int>{7, 8, 3, 9, 10, 4, 11, 12, 5, 13, 14, 6, 2, 1}), cycle);
}

TEST(StratificationCatalogue, IntegratorsAndLayouts) {
  const CStratificationValues tasks = makeCatalogue();
  const struct {
    const CStratificationInfo* task;
    int set;
    std::size_t count;
    TypeStratificationTask layout;
  } cases[] = {
      {&tasks.m_hotLegs[1], 2, 3, StratTaskHotLeg},
      {&tasks.m_coldLegs[3], 2, 3, StratTaskColdLeg},
      {&tasks.m_feedwater[0], 3, 2, StratTaskFeedwater},
      {&tasks.m_surgeLine, 4, 2, StratTaskSurgeLine},
      {&tasks.m_sprayNozzle, 5, 2, StratTaskSprayNozzle},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.count, c.task->m_duhamel.size()) << c.task->m_valueTag;
    for (const CDuhamelIntegral& integrator : c.task->m_duhamel) {
      EXPECT_EQ(c.set, integrator.get_Type()) << c.task->m_valueTag;
    }
    EXPECT_EQ(c.layout, c.task->m_angleType);
    EXPECT_EQ(c.count + 1, c.task->m_angles.size());
  }
}

TEST(StratificationCatalogue, SecondAngleIsReadWhenTheCatalogueIsBuilt) {
  const CSettings saved = g_Settings;
  g_Settings.SecondAngle = 1;
  const CStratificationValues tasks = makeCatalogue();
  g_Settings = saved;
  EXPECT_DOUBLE_EQ(-0.5235987755982988, tasks.m_hotLegs[0].m_angles[1]);
  EXPECT_DOUBLE_EQ(0.5235987755982988, tasks.m_feedwater[0].m_angles[1]);
}

// Sectors count from -90°: the hot leg pairs channels (k+2, k+5), (k+1, k+3), (k, k+4); the
// cold leg (24+k+2, 24+k+5), (24+k, 24+k+4), (24+k+1, 24+k+3); the feedwater line n reads
// channels 55+n and 51+n; the surge line 68, 69; the spray nozzle 62, 63.
TEST(StratificationValues, SectorsComeFromTheirChannels) {
  CStratificationValues tasks = makeCatalogue();
  tasks.fillStratificationValues(numberedInput(), 0);
  const struct {
    const char* name;
    const CStratificationInfo* task;
    std::vector<double> sectors;
  } cases[] = {
      {"hot leg 1", &tasks.m_hotLegs[0], {103.5, 102.0, 102.0}},
      {"hot leg 4", &tasks.m_hotLegs[3], {121.5, 120.0, 120.0}},
      {"cold leg 1", &tasks.m_coldLegs[0], {127.5, 126.0, 126.0}},
      {"cold leg 3", &tasks.m_coldLegs[2], {139.5, 138.0, 138.0}},
      {"feedwater 1", &tasks.m_feedwater[0], {156.0, 152.0}},
      {"feedwater 2", &tasks.m_feedwater[1], {157.0, 153.0}},
      {"feedwater 4", &tasks.m_feedwater[3], {159.0, 155.0}},
      {"surge line", &tasks.m_surgeLine, {168.0, 169.0}},
      {"spray nozzle", &tasks.m_sprayNozzle, {162.0, 163.0}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.sectors, c.task->m_values) << c.name;
}

// Cold leg 1 sector 2 is the pair (24, 28): they must not be swapped with sector 3 (25, 27).
TEST(StratificationValues, ColdLegSectorTwoPairsChannels24And28) {
  CStratificationValues tasks = makeCatalogue();
  CTolmoInput input = numberedInput();
  input.values[24] = 10.0;
  input.values[28] = 20.0;
  tasks.fillStratificationValues(input, 0);
  EXPECT_EQ(15.0, tasks.m_coldLegs[0].m_values[1]);
  EXPECT_EQ(126.0, tasks.m_coldLegs[0].m_values[2]);
}

TEST(StratificationValues, PairMeansBridgeAMissingChannel) {
  CStratificationValues tasks = makeCatalogue();
  CTolmoInput input = numberedInput();
  input.values[2] = 10.0;
  input.values[5] = kNaN;
  input.values[0] = kNaN;
  input.values[4] = kNaN;
  input.values[68] = kNaN;
  tasks.fillStratificationValues(input, 0);
  EXPECT_EQ(10.0, tasks.m_hotLegs[0].m_values[0]);
  EXPECT_TRUE(std::isnan(tasks.m_hotLegs[0].m_values[2]));
  EXPECT_TRUE(std::isnan(tasks.m_surgeLine.m_values[0])) << "a bare channel is copied";
}

TEST(StratificationValues, RefillingReplacesTheValues) {
  CStratificationValues tasks = makeCatalogue();
  tasks.fillStratificationValues(numberedInput(), 0);
  tasks.fillStratificationValues(numberedInput(), 1);
  EXPECT_EQ(3u, tasks.m_hotLegs[2].m_values.size());
  EXPECT_EQ(2u, tasks.m_feedwater[2].m_values.size());
  EXPECT_EQ(2u, tasks.m_sprayNozzle.m_values.size());
  tasks.clearCurrentValues();
  EXPECT_TRUE(tasks.m_coldLegs[0].m_values.empty());
}

}  // namespace

}  // namespace tolmo
