/*
 * Tests the report and day-block output built from the task catalogue. pulseCountLine and
 * pulseAlarmLine format fixed-width lines for one task. pulseReport joins alarm lines, count lines
 * and a calculation summary per task, all in key order. pulseDayBlocks writes binary blocks, and
 * only for tasks calculated that day. Each test copies tasks from initTaskList and changes only
 * the fields it checks.
 */
#include "engine/pulsation/pulse_report.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/daydata/PulseCycle.h"
#include "engine/runtime/time_zone.h"
#include "tests/support/calendar.h"
#include "tests/support/day_file_bytes.h"

namespace tolmo {

namespace {

// Padding used to build the expected fixed-width columns.
std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

const char kSprayBottomCountText[] =
    "Число циклов термопульсаций для патрубка впрыска в КД в нижней точке сечения";

class PulseReportTest : public ::testing::Test {
 protected:
  // The catalogue is built once per test. Task returns a copy, so changes never reach it.
  PulseReportTest() { initTaskList(catalogue_); }

  CPulseStored Task(const std::string& tag) const { return catalogue_.at(tag); }

  PulseTasks catalogue_;
};

// Widths count bytes: the 17-byte tag and 13 blanks, the 19-byte time and 6 blanks, one digit
// and 29 blanks, three digits and 27 blanks.
TEST_F(PulseReportTest, CountLineOfSevenHalfCycles) {
  // Seven half-cycles give 7 / 2 = 3 full cycles in integer division, shown against the permitted
  // 100.
  CPulseStored task = Task("10JEF10EU916_XQ01");
  task.m_count = 7;
  task.m_lastTime = "2012.03.07_05:04:09";
  EXPECT_EQ("10JEF10EU916_XQ01" + Blanks(13) + "2012.03.07_05:04:09" + Blanks(6) + "3" +
                Blanks(29) + "100" + Blanks(27) + kSprayBottomCountText + "\n",
            pulseCountLine(task));
}

// "нет данных" is 19 bytes, as long as a time text.
TEST_F(PulseReportTest, TimeIsShownFromTheSecondHalfCycleOn) {
  const struct {
    int32_t count;
    std::string time;
  } cases[] = {{0, "нет данных"}, {1, "нет данных"}, {2, "2012.03.07_05:04:09"}};
  for (const auto& c : cases) {
    CPulseStored task = Task("10JEF10EU916_XQ01");
    task.m_count = c.count;
    task.m_lastTime = "2012.03.07_05:04:09";
    EXPECT_EQ("10JEF10EU916_XQ01" + Blanks(13) + c.time + Blanks(6),
              pulseCountLine(task).substr(0, 55))
        << "m_count " << c.count;
  }
}

TEST_F(PulseReportTest, AlarmOnlyAboveThePermittedFullCycles) {
  const struct {
    int32_t count;
    const char* cycles;
    bool alarm;
  } cases[] = {{201, "100", false}, {202, "101", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    CPulseStored task = Task("10JEF10EU916_XQ01");
    task.m_count = c.count;
    EXPECT_EQ(c.cycles, pulseCountLine(task).substr(55, 3));
    EXPECT_EQ(c.alarm ? "10JEF10EK916_XQ01" + Blanks(13) +
                            "Патрубок впрыска низ - сигнализация превышения числа циклов\n"
                      : std::string(),
              pulseAlarmLine(task));
  }
}

TEST_F(PulseReportTest, WholeReportOfTwoTasks) {
  PulseTasks tasks;
  CPulseStored spray = Task("10JEF10EU916_XQ01");
  spray.m_count = 202;
  spray.m_lastTime = "2012.03.07_05:04:09";
  spray.m_dayData.get_Result()->set_TypeTaskCalc(CalcDone);
  CPulseStored make_up = Task("10KBA20EU905_XQ01");
  make_up.m_count = 1;
  make_up.m_lastTime = "2012.03.07_05:00:00";
  make_up.m_dayData.get_Result()->set_TypeTaskCalc(CalcDone);
  // Done and then Failed leave the make-up task partly calculated, which the summary shows as the
  // partial text.
  make_up.m_dayData.get_Result()->set_TypeTaskCalc(CalcFailed);
  tasks.emplace(make_up.m_countTag, make_up);
  // Inserted make-up first, yet the report lists the JEF tag first, so order follows the map keys.
  tasks.emplace(spray.m_countTag, spray);

  const std::string expected =
      "Отчет по задачам термопульсации теплоносителя:\n"
      "\n"
      "Зарегистрированные отклонения:\n"
      "идентификатор сообщенияописание\n"
      "10JEF10EK916_XQ01" +
      Blanks(13) +
      "Патрубок впрыска низ - сигнализация превышения числа циклов\n"
      "Зарегистрированные отклонения:\n"
      "идентификатор сообщения  время регистрации  число циклов  допустимое значение  описание\n"
      "10JEF10EU916_XQ01" +
      Blanks(13) + "2012.03.07_05:04:09" + Blanks(6) + "101" + Blanks(27) + "100" + Blanks(27) +
      kSprayBottomCountText +
      "\n"
      "10KBA20EU905_XQ01" +
      Blanks(13) + "нет данных" + Blanks(6) + "0" + Blanks(29) + "100" + Blanks(27) +
      "Число циклов термопульсаций на патрубке подпитки ГЦТ 20\n"
      "\n"
      "\n"
      "Итого по задачам термопульсации\n"
      "Патрубок впрыска в КД в нижней точке сечения\n"
      "задача расчитана\n"
      "\n"
      "Трубопровод СВО-1 (от подпитки) перед ГЦТ 2\n"
      "задача расчитана частично\n"
      "\n"
      "\n";
  EXPECT_EQ(expected, pulseReport(tasks));
}

// Blocks of tasks that were calculated today, in key order; points of the previous day carry
// their distance to the start of the reported day as a negative second.
TEST_F(PulseReportTest, DayBlocksOfCalculatedTasksOnly) {
  PulseTasks tasks;
  const struct {
    const char* tag;
    TTypeTaskCalc outcome1;
    TTypeTaskCalc outcome2;
  } states[] = {{"10JEF10EU915_XQ01", CalcFailed, CalcFailed},   // number 2: skipped
                {"10JEF10EU916_XQ01", CalcDone, CalcDone},       // number 1: written
                {"10JEF10EU926_XQ01", CalcDone, CalcFailed},     // number 3: partial, written
                {"10JEF10EU927_XQ01", CalcNoData, CalcNoData}};  // number 4: skipped
  for (const auto& s : states) {
    CPulseStored task = Task(s.tag);
    task.m_dayData.get_Result()->set_TypeTaskCalc(s.outcome1);
    task.m_dayData.get_Result()->set_TypeTaskCalc(s.outcome2);
    tasks.emplace(s.tag, task);
  }
  // The written task gets one record and two registered points.
  CTolmoTaskDayData& spray = tasks.at("10JEF10EU916_XQ01").m_dayData;
  spray.add(10, {20.5, -3.0}, false);
  auto* points = static_cast<CPulseTaskResult*>(spray.get_Result());
  // Second 86370 of the previous day is 30 seconds before the reported day starts, so the block
  // writes it as -30.
  points->add(Registered0, 86370, test::calendar(2012, 3, 6, 23, 59, 30), 7.5, 0.0);
  points->add(Registered1, 100, test::calendar(2012, 3, 7, 0, 1, 40), 12.5, 0.0);
  // This task has a record but no-data state, so its block is still skipped.
  tasks.at("10JEF10EU927_XQ01").m_dayData.add(10, {1.0, 1.0}, false);

  const tm opened = test::calendar(2012, 3, 7, 5, 0, 0);
  const std::string blocks = pulseDayBlocks(tasks, opened, utcTimeZone());

  test::DayFileBytes expected;
  expected.header(1, 1, 2).i32(2).point(0, -30, 7.5, 0.0).point(1, 100, 12.5, 0.0);
  expected.i32(1).record(10, 20.5, -3.0);
  // Task 3 is partial and still writes a header, with zero points and zero records.
  expected.header(1, 3, 2).i32(0).i32(0);
  EXPECT_EQ(expected.str(), blocks);
  // Only the written copy is re-based: the task's own point keeps its second.
  EXPECT_EQ(86370, points->get_Points()[0].m_second);
}

}  // namespace

}  // namespace tolmo
