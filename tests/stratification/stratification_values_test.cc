// The catalogue of the fourteen stratification tasks and the sector values it reads from an
// input record.
#include "engine/stratification/stratification_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/runtime/channel_table.h"
#include "engine/stratification/stratification_task_facts.h"

namespace tolmo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The catalogue as the module builds it; the sensor angles by the SecondAngle setting.
CStratificationValues makeCatalogue(bool second_angle = false) {
  CStratificationValues tasks(second_angle);
  tasks.initTaskList();
  return tasks;
}

// Channel i holds 100 + i, so every sector shows which channels fed it.
CTolmoInput numberedInput() {
  CTolmoInput input{};
  for (int i = 0; i < kInputChannels; ++i) input.values[i] = 100.0 + i;
  return input;
}

// Every task of the catalogue, in list order, is its row of the task facts: number, title,
// texts, tags, limit, layout and integrators, with two values per sample of setpoint 1.0.
TEST(StratificationCatalogue, EachTaskIsItsFactsRow) {
  const CStratificationValues tasks = makeCatalogue();
  const std::vector<StratificationTaskFacts>& facts = stratificationTaskFacts();
  std::size_t i = 0;
  tasks.forEachInListOrder([&](const CStratificationInfo& task) {
    ASSERT_LT(i, facts.size());
    const StratificationTaskFacts& row = facts[i++];
    SCOPED_TRACE(row.value_tag);
    EXPECT_EQ(TaskTypeStratification, task.m_dayData.m_taskType);
    EXPECT_EQ(row.number, task.m_dayData.m_id);
    EXPECT_EQ(row.title, task.m_dayData.m_name);
    EXPECT_EQ(row.value_tag, task.m_valueTag);
    EXPECT_EQ(row.value_text, task.m_valueText);
    EXPECT_EQ(row.alarm_tag, task.m_alarmTag);
    EXPECT_EQ(row.alarm_text, task.m_alarmText);
    EXPECT_EQ(row.limit, task.m_limit);
    EXPECT_EQ(row.layout, task.m_angleType);
    ASSERT_EQ(static_cast<std::size_t>(row.sectors), task.m_duhamel.size());
    for (const CDuhamelIntegral& integrator : task.m_duhamel) {
      EXPECT_EQ(row.duhamel, integrator.get_Type());
    }
    EXPECT_EQ(static_cast<std::size_t>(row.sectors) + 1, task.m_angles.size());
    EXPECT_EQ(kStratificationValueCount, task.m_dayData.m_valueCount);
    EXPECT_EQ((std::vector<double>{1.0, 1.0}), task.m_dayData.get_Ustav());
  });
  EXPECT_EQ(facts.size(), i);
  // The named members hold the tasks of their section and loop.
  EXPECT_EQ(StratTaskHotLeg, tasks.m_hotLegs[2].m_angleType);
  EXPECT_EQ(findStratificationTask(11)->value_tag, tasks.m_hotLegs[2].m_valueTag);
  EXPECT_EQ(findStratificationTask(6)->value_tag, tasks.m_feedwater[3].m_valueTag);
  EXPECT_EQ(findStratificationTask(2)->value_tag, tasks.m_surgeLine.m_valueTag);
  EXPECT_EQ(findStratificationTask(1)->value_tag, tasks.m_sprayNozzle.m_valueTag);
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

TEST(StratificationCatalogue, SecondAngleChoosesTheAnglesOfEveryTask) {
  const CStratificationValues tasks = makeCatalogue(true);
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

// Cold leg 1 sector 2 is the pair of its first and fifth thermocouples (channels 24, 28): they
// must not be swapped with sector 3, the second and fourth (25, 27).
TEST(StratificationValues, ColdLegSectorTwoPairsTheFirstAndFifthThermocouples) {
  CStratificationValues tasks = makeCatalogue();
  CTolmoInput input = numberedInput();
  input.values[coldLegChannel(1, 0)] = 10.0;
  input.values[coldLegChannel(1, 4)] = 20.0;
  tasks.fillStratificationValues(input, 0);
  EXPECT_EQ(15.0, tasks.m_coldLegs[0].m_values[1]);
  EXPECT_EQ(126.0, tasks.m_coldLegs[0].m_values[2]);
}

TEST(StratificationValues, PairMeansBridgeAMissingChannel) {
  CStratificationValues tasks = makeCatalogue();
  CTolmoInput input = numberedInput();
  input.values[hotLegChannel(1, 2)] = 10.0;
  input.values[hotLegChannel(1, 5)] = kNaN;
  input.values[hotLegChannel(1, 0)] = kNaN;
  input.values[hotLegChannel(1, 4)] = kNaN;
  input.values[kSurgeLineBottomChannel] = kNaN;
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
