/*
 * Tests the pulse catalogue built by initTaskList into a PulseTasks container keyed by count tag.
 * The first three tests check that each row of pulseTaskFacts becomes exactly one task, that walks
 * follow tag order, and that rebuilding discards what was there. The tag helpers are checked
 * against the catalogue, where some fourth-loop tags have no task. The last tests check a new
 * task's empty detection state, the texts of CPulseEntry kinds, and CPulseData::clearData.
 */
#include "engine/pulsation/pulse_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolmo {

namespace {

// Every task of the catalogue is its row of the task facts, under its count tag: texts, tags,
// number, title and permitted cycles, the common threshold and two values per sample of
// setpoint 1.0.
TEST(PulseCatalogueTest, EachTaskIsItsFactsRow) {
  PulseTasks tasks;
  // The returned count and the size check below must agree with the facts table, so adding a row
  // changes both.
  EXPECT_EQ(23, initTaskList(tasks));
  ASSERT_EQ(pulseTaskFacts().size(), tasks.size());
  for (const PulseTaskFacts& row : pulseTaskFacts()) {
    SCOPED_TRACE(row.count_tag);
    // Each row is found once and the sizes match, so no two facts rows may share a count tag.
    ASSERT_EQ(1u, tasks.count(row.count_tag));
    const CPulseStored& task = tasks.at(row.count_tag);
    EXPECT_EQ(row.count_tag, task.m_countTag);
    EXPECT_EQ(row.count_text, task.m_countText);
    EXPECT_EQ(row.alarm_tag, task.m_alarmTag);
    EXPECT_EQ(row.alarm_text, task.m_alarmText);
    EXPECT_EQ(row.setpoint, task.m_setpoint);
    EXPECT_EQ(kPulseThreshold, task.m_threshold);
    EXPECT_EQ(row.title, task.m_dayData.m_name);
    EXPECT_EQ(row.title, get_TaskName(tasks, row.count_tag));
    EXPECT_EQ(row.number, task.m_dayData.m_id);
    EXPECT_EQ(TaskTypePulse, task.m_dayData.m_taskType);
    EXPECT_EQ(kPulseValueCount, task.m_dayData.m_valueCount);
    EXPECT_EQ((std::vector<double>{1.0, 1.0}), task.m_dayData.get_Ustav());
  }
}

// Every walk over the catalogue (report lines, day-data blocks) runs in byte order of the count
// tags: "10JEF" before "10JNB", "10JND", "10KBA" and "10LAB", "EU902" before "EU903".
TEST(PulseCatalogueTest, WalksTheTasksInByteOrderOfTheirTags) {
  PulseTasks tasks;
  initTaskList(tasks);
  std::vector<int> numbers;
  // The ids are taken in the container's own iteration order, so the expected list pins tag order
  // and is not sorted by id.
  for (const auto& entry : tasks) numbers.push_back(entry.second.m_dayData.m_id);
  EXPECT_EQ((std::vector<int>{18, 17, 2,  1, 3, 4, 19, 20, 21, 23, 24, 25,
                              13, 14, 15, 6, 5, 8, 7,  10, 9,  12, 11}),
            numbers);
}

TEST(PulseCatalogueTest, BuildingAgainStartsFromAnEmptyCatalogue) {
  PulseTasks tasks;
  // A stray entry put in before building must be gone afterwards; initTaskList replaces the
  // contents and does not merge.
  tasks.emplace("not a task", CPulseStored("not a task", "", "", "", 1.0, 1));
  EXPECT_EQ(23, initTaskList(tasks));
  EXPECT_EQ(0u, tasks.count("not a task"));
}

TEST(PulseCatalogueTest, FourthLoopKeysOfThreeLoopLinesFindNoTask) {
  PulseTasks tasks;
  initTaskList(tasks);
  // These three lines exist for three loops only, so their loop-4 tags map to no task and get an
  // empty name.
  for (const std::string& tag : {makeUpTag(4), boronLineTag(4), sgLineTag(4)}) {
    EXPECT_EQ(0u, tasks.count(tag)) << tag;
    EXPECT_EQ("", get_TaskName(tasks, tag)) << tag;
  }
  EXPECT_EQ("10KBA40EU905_XQ01", makeUpTag(4));
  // The nozzle line, unlike those three, does have a fourth-loop task.
  EXPECT_EQ("Трубопровод питательной воды перед ПГ 4 низ", get_TaskName(tasks, nozzleBottomTag(4)));
}

TEST(PulseCatalogueTest, NewTaskHasNoDetectionStateYet) {
  const CPulseStored task("tag", "count", "alarm tag", "alarm", 160.0, 100);
  EXPECT_TRUE(task.m_entries.empty());
  EXPECT_EQ(0, task.m_count);
  EXPECT_EQ("нет данных", task.m_lastTime);
  // Both -1 values mean no extremum has been registered yet; the detection tests show 0 or 1 once
  // one is.
  EXPECT_EQ(-1, task.m_lastExtremum);
  EXPECT_EQ(-1, task.m_cycleState);
  for (const CPulseEntry* tracker : {&task.m_upper, &task.m_lower}) {
    EXPECT_EQ(0.0, tracker->value);
    EXPECT_EQ(0, tracker->second);
    EXPECT_EQ(-1, tracker->kind);
    EXPECT_EQ("", tracker->timeText);
  }
  EXPECT_EQ(CalcNoData, task.m_dayData.get_Result()->m_typeTaskCalc);
}

TEST(PulseEntryTest, NamesItsKind) {
  const struct {
    int32_t kind;
    const char* text;
  } cases[] = {{-1, "start value"}, {0, "memorized min"}, {1, "memorized max"}, {2, ""}};
  for (const auto& c : cases) {
    CPulseEntry entry;
    entry.kind = c.kind;
    EXPECT_EQ(c.text, entry.get_TypeText()) << "kind " << c.kind;
  }
}

TEST(PulseDataTest, ClearingKeepsTheName) {
  CPulseData data;
  EXPECT_EQ("", data.name);
  data.name = "10JEF10EU916_XQ01";
  data.value = 1.5;
  data.chartValue1 = 2.5;
  data.chartValue2 = 3.5;
  // Only the values are reset to 0.0; the name set earlier survives the call.
  data.clearData();
  EXPECT_EQ("10JEF10EU916_XQ01", data.name);
  EXPECT_EQ(0.0, data.value);
  EXPECT_EQ(0.0, data.chartValue1);
  EXPECT_EQ(0.0, data.chartValue2);
}

}  // namespace

}  // namespace tolmo
