#include "engine/pulsation/pulse_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolmo {

namespace {

struct TaskNumbers {
  std::string countTag;
  int number;
  unsigned setpoint;
};

// The catalogue in key order: byte order of the count tags, "10JEF" before "10JNB", "10JND",
// "10KBA" and "10LAB"; numbers 16 and 22 are not used.
const TaskNumbers kKeyOrder[] = {
    {"10JEF10EU910_XQ01", 18, 200}, {"10JEF10EU911_XQ01", 17, 200}, {"10JEF10EU915_XQ01", 2, 100},
    {"10JEF10EU916_XQ01", 1, 100},  {"10JEF10EU926_XQ01", 3, 100},  {"10JEF10EU927_XQ01", 4, 200},
    {"10JNB10EU003_XQ01", 19, 100}, {"10JNB20EU003_XQ01", 20, 100}, {"10JNB30EU003_XQ01", 21, 100},
    {"10JND10EU001_XQ01", 23, 100}, {"10JND20EU001_XQ01", 24, 100}, {"10JND30EU001_XQ01", 25, 100},
    {"10KBA10EU905_XQ01", 13, 100}, {"10KBA20EU905_XQ01", 14, 100}, {"10KBA30EU905_XQ01", 15, 100},
    {"10LAB10EU902_XQ01", 6, 100},  {"10LAB10EU903_XQ01", 5, 100},  {"10LAB20EU902_XQ01", 8, 100},
    {"10LAB20EU903_XQ01", 7, 100},  {"10LAB30EU902_XQ01", 10, 100}, {"10LAB30EU903_XQ01", 9, 100},
    {"10LAB40EU902_XQ01", 12, 100}, {"10LAB40EU903_XQ01", 11, 100},
};

TEST(PulseCatalogueTest, HoldsTheTwentyThreeTasksInByteOrderOfTheirTags) {
  PulseTasks tasks;
  EXPECT_EQ(23, initTaskList(tasks));

  ASSERT_EQ(23u, tasks.size());
  auto task = tasks.begin();
  for (const TaskNumbers& expected : kKeyOrder) {
    SCOPED_TRACE(expected.countTag);
    EXPECT_EQ(expected.countTag, task->first);
    EXPECT_EQ(expected.countTag, task->second.m_countTag);
    EXPECT_EQ(expected.number, task->second.m_dayData.m_id);
    EXPECT_EQ(expected.setpoint, task->second.m_setpoint);
    EXPECT_EQ(160.0, task->second.m_threshold);
    EXPECT_EQ(TaskTypePulse, task->second.m_dayData.m_taskType);
    EXPECT_EQ(2, task->second.m_dayData.m_valueCount);
    EXPECT_EQ((std::vector<double>{1.0, 1.0}), task->second.m_dayData.get_Ustav());
    ++task;
  }
}

TEST(PulseCatalogueTest, BuildingAgainStartsFromAnEmptyCatalogue) {
  PulseTasks tasks;
  tasks.emplace("not a task", CPulseStored("not a task", "", "", "", 1.0, 1));
  EXPECT_EQ(23, initTaskList(tasks));
  EXPECT_EQ(0u, tasks.count("not a task"));
}

struct TaskTexts {
  std::string countTag;
  std::string alarmTag;
  std::string countText;
  std::string alarmText;
  std::string title;
};

// One task of each line (count texts of make-up and feedwater tasks carry the loop number
// followed by 0, every other text the bare number) and every single task. Double blanks are
// kept; in task 3's alarm text and title "KД" starts with the Latin K.
const TaskTexts kTexts[] = {
    {"10KBA20EU905_XQ01", "10KBA20EK905_XQ01",
     "Число циклов термопульсаций на патрубке подпитки ГЦТ 20",
     "Сигнализация превышения числа циклов пульсаций патрубка подпитки ГЦТ 2",
     "Трубопровод СВО-1 (от подпитки) перед ГЦТ 2"},
    {"10LAB30EU903_XQ01", "10LAB30EK903_XQ01",
     "Число циклов термопульсаций на патрубке питательной воды ПГ 30 в нижней точке сечения",
     "Сигнализация превышения числа циклов пульсаций патрубка питательной воды ПГ 3 в нижней "
     "точке сечения",
     "Трубопровод питательной воды перед ПГ 3 низ"},
    {"10LAB40EU902_XQ01", "10LAB40EK902_XQ01",
     "Число циклов термопульсаций на патрубке питательной воды ПГ 40 в верхней точке сечения",
     "Сигнализация превышения числа циклов пульсаций патрубка питательной воды ПГ 4 в верхней "
     "точке сечения",
     "Трубопровод питательной воды перед ПГ 4 верх"},
    {"10JND10EU001_XQ01", "10JND10EK001_XQ01",
     "Число циклов термопульсаций на трубопроводе от насоса JND11 аварийного ввода бора в "
     "холодную нитку ГЦТ 1",
     "Сигнализация превышения числа циклов пульсаций на трубопроводе от насоса JND11 аварийного "
     "ввода бора в холодную нитку ГЦТ  1",
     "Трубопровод от насоса JND11 аварийного ввода бора в холодную нитку ГЦТ  1"},
    {"10JNB30EU003_XQ01", "10JNB30EK003_XQ01",
     "Число циклов термопульсаций на трубопроводе от CAP ПГ перед ПГ 3",
     "Сигнализация превышения числа циклов пульсаций на трубопроводе от CAP ПГ перед ПГ  3",
     "Трубопровод CAP ПГ перед ПГ  3"},
    {"10JEF10EU915_XQ01", "10JEF10EK915_XQ01",
     "Число циклов термопульсаций для патрубка впрыска в КД в верхней точке сечения",
     "Патрубок впрыска  верх - сигнализация превышения числа циклов",
     "Патрубок впрыска в КД в верхней точке сечения"},
    {"10JEF10EU916_XQ01", "10JEF10EK916_XQ01",
     "Число циклов термопульсаций для патрубка впрыска в КД в нижней точке сечения",
     "Патрубок впрыска низ - сигнализация превышения числа циклов",
     "Патрубок впрыска в КД в нижней точке сечения"},
    {"10JEF10EU926_XQ01", "10JEF10EK926_XQ01",
     "Число циклов термопульсаций для патрубка соединительного трубопровода под \xD0\x9A\xD0\x94",
     "Соединительный трубопровод под K\xD0\x94 - сигнализация превышения числа циклов",
     "Соединительный трубопровод под K\xD0\x94"},
    {"10JEF10EU927_XQ01", "10JEF10EK927_XQ01",
     "Число циклов термопульсаций для патрубка соединительного трубопровода у ГЦТ",
     "Соединительный трубопровод у ГЦТ - сигнализация превышения числа циклов",
     "Соединительный трубопровод у ГЦТ"},
    {"10JEF10EU911_XQ01", "10JEF10EK911_XQ01",
     "Число циклов термопульсаций для соединительного трубопровода СКД на горизонтальном "
     "участке, в нижней точке сечения",
     "Соединительный трубопровод СКД на горизонтальном участке, в нижней точке сечения - "
     "сигнализация превышения числа циклов",
     "Соединительный трубопровод СКД на горизонтальном участке, низ"},
    {"10JEF10EU910_XQ01", "10JEF10EK910_XQ01",
     "Число циклов термопульсаций для соединительного трубопровода СКД на горизонтальном "
     "участке, в верхней точке сечения",
     "Соединительный трубопровод СКД на горизонтальном участке, в верхней точке сечения - "
     "сигнализация превышения числа циклов",
     "Соединительный трубопровод СКД на горизонтальном участке, верх"},
};

TEST(PulseCatalogueTest, KeepsTheTextsByteForByte) {
  PulseTasks tasks;
  initTaskList(tasks);
  for (const TaskTexts& expected : kTexts) {
    SCOPED_TRACE(expected.countTag);
    ASSERT_EQ(1u, tasks.count(expected.countTag));
    const CPulseStored& task = tasks.at(expected.countTag);
    EXPECT_EQ(expected.alarmTag, task.m_alarmTag);
    EXPECT_EQ(expected.countText, task.m_countText);
    EXPECT_EQ(expected.alarmText, task.m_alarmText);
    EXPECT_EQ(expected.title, task.m_dayData.m_name);
    EXPECT_EQ(expected.title, get_TaskName(tasks, expected.countTag));
  }
}

TEST(PulseCatalogueTest, FourthLoopKeysOfThreeLoopLinesFindNoTask) {
  PulseTasks tasks;
  initTaskList(tasks);
  for (const std::string& tag : {makeUpTag(4), boronLineTag(4), sgLineTag(4)}) {
    EXPECT_EQ(0u, tasks.count(tag)) << tag;
    EXPECT_EQ("", get_TaskName(tasks, tag)) << tag;
  }
  EXPECT_EQ("10KBA40EU905_XQ01", makeUpTag(4));
  EXPECT_EQ("Трубопровод питательной воды перед ПГ 4 низ", get_TaskName(tasks, nozzleBottomTag(4)));
}

TEST(PulseCatalogueTest, NewTaskHasNoDetectionStateYet) {
  const CPulseStored task("tag", "count", "alarm tag", "alarm", 160.0, 100);
  EXPECT_TRUE(task.m_entries.empty());
  EXPECT_EQ(0, task.m_count);
  EXPECT_EQ("нет данных", task.m_lastTime);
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

TEST(PulseCatalogueTest, CopiedTaskOwnsItsDayData) {
  CPulseStored original("tag", "count", "alarm tag", "alarm", 160.0, 100);
  original.m_dayData.m_valueCount = 2;
  original.m_dayData.set_Ustav();
  CPulseStored copy = original;
  copy.m_dayData.add(10, {1.0, 2.0}, false);
  copy.m_count = 3;
  EXPECT_TRUE(original.m_dayData.get_Records().empty());
  EXPECT_EQ(0, original.m_count);
  EXPECT_NE(original.m_dayData.get_Result(), copy.m_dayData.get_Result());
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
  data.clearData();
  EXPECT_EQ("10JEF10EU916_XQ01", data.name);
  EXPECT_EQ(0.0, data.value);
  EXPECT_EQ(0.0, data.chartValue1);
  EXPECT_EQ(0.0, data.chartValue2);
}

}  // namespace

}  // namespace tolmo
