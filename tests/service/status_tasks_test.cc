// The tasks' state as the status files show it: every task from the task tables, its figures
// from the output record's fields, its alarm state against its limit or permitted number.
#include "engine/service/status_tasks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tolmo {
namespace {

// A NaN day figure is expected to leave a task at kOk, and a NaN record value is expected to pass
// through to the task as NaN.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns the first task whose tag matches. When no task matches it throws, and gtest reports that
// as a failure of the test rather than ending the run.
const TaskStatus& taskTagged(const std::vector<TaskStatus>& tasks, const std::string& tag) {
  for (const TaskStatus& task : tasks) {
    if (task.tag == tag) return task;
  }
  throw std::out_of_range("no task " + tag);
}

// Thresholds are checked by magnitude. Against 40, 32 is the first warning (80%), 40 itself is
// still a warning, and 40.01 or -40.5 is an alarm. A NaN used value stays kOk.
TEST(TaskState, FromEightyPercentAWarningAboveTheWholeAnAlarm) {
  const struct {
    double used;
    double whole;
    TaskState expected;
  } cases[] = {
      {0, 40, TaskState::kOk},         {31.99, 40, TaskState::kOk},
      {32, 40, TaskState::kWarning},   {-32, 40, TaskState::kWarning},
      {40, 40, TaskState::kWarning},   {-40, 40, TaskState::kWarning},
      {40.01, 40, TaskState::kAlarm},  {-40.5, 40, TaskState::kAlarm},
      {79, 100, TaskState::kOk},       {80, 100, TaskState::kWarning},
      {100, 100, TaskState::kWarning}, {101, 100, TaskState::kAlarm},
      {48, 60, TaskState::kWarning},   {kNaN, 40, TaskState::kOk},
  };
  // The streamed message names the used/whole pair that failed.
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, alarmState(c.used, c.whole)) << c.used << " of " << c.whole;
  }
}

// Before the first record every task is there with its facts and without figures.
TEST(TaskStatuses, WithoutARecordEveryTaskHasItsFactsOnly) {
  // A null record stands for the time before the first output record.
  const std::vector<TaskStatus> tasks = taskStatuses(nullptr);
  ASSERT_EQ(37u, tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const TaskStatus& task = tasks[i];
    SCOPED_TRACE(task.tag);
    // Tasks are expected in table order: the first 23 are pulsation counters and the remaining 14
    // are stratification sections.
    EXPECT_EQ(i < 23 ? TaskKind::kPulsation : TaskKind::kStratification, task.kind);
    EXPECT_FALSE(task.value);
    EXPECT_FALSE(task.day_max);
    EXPECT_FALSE(task.full_cycles);
    EXPECT_EQ(TaskState::kOk, task.state);
    // Each kind carries exactly one bound: pulsation tasks a permitted count, stratification tasks
    // a temperature limit.
    EXPECT_EQ(task.kind == TaskKind::kPulsation, task.permitted.has_value());
    EXPECT_EQ(task.kind == TaskKind::kStratification, task.limit.has_value());
  }
  const TaskStatus& makeup = tasks.front();
  EXPECT_EQ("10KBA10EU905_XQ01", makeup.tag);
  EXPECT_EQ("Трубопровод СВО-1 (от подпитки) перед ГЦТ 1", makeup.title);
  EXPECT_EQ(13, makeup.number);
  EXPECT_EQ("half-cycles", makeup.unit);
  const TaskStatus& surge = taskTagged(tasks, "10JEF10FM904_XQ01");
  EXPECT_EQ(60, surge.limit);
  EXPECT_EQ("°C", surge.unit);
  EXPECT_EQ(200u, taskTagged(tasks, "10JEF10EU910_XQ01").permitted);
}

// Counters are half-cycles; the full cycles are half of them, rounded down, against the
// permitted number. A section's state follows its day maximum by magnitude.
TEST(TaskStatuses, FiguresComeFromTheRecordsFieldsOfEachTask) {
  // Value-initialized, so every field not set below is zero. That is why the untouched counter and
  // the untouched section expect 0 rather than no value.
  CTolmoOutput output{};
  output.kba_eu905[0] = 161;  // 80 of 100
  output.lab_eu903[1] = 202;  // 101 of 100
  output.jef_eu910 = 319;     // 159 of 200
  output.jef_eu911 = 320;     // 160 of 200
  output.max_hot_leg[1] = -41.25;
  output.value_hot_leg[1] = -12.5;
  output.max_feedwater[2] = 32;
  output.max_surge = 48;  // of 60
  output.value_surge = kNaN;
  output.max_spray = -40;
  const std::vector<TaskStatus> tasks = taskStatuses(&output);
  // Full cycles are half-cycles halved and rounded down. For example, 161 gives 80, which is 80 of
  // 100 and so a warning. 319 gives 159 of 200, which stays ok. The hot-leg day maximum of -41.25
  // exceeds 40 by magnitude, so it is an alarm.
  const struct {
    const char* tag;
    std::optional<double> value;
    std::optional<int64_t> full_cycles;
    std::optional<double> day_max;
    TaskState state;
  } cases[] = {
      {"10KBA10EU905_XQ01", 161, 80, std::nullopt, TaskState::kWarning},
      {"10LAB20EU903_XQ01", 202, 101, std::nullopt, TaskState::kAlarm},
      {"10JEF10EU910_XQ01", 319, 159, std::nullopt, TaskState::kOk},
      {"10JEF10EU911_XQ01", 320, 160, std::nullopt, TaskState::kWarning},
      {"10JND10EU001_XQ01", 0, 0, std::nullopt, TaskState::kOk},
      {"10JEC21FM902_XQ01", -12.5, std::nullopt, -41.25, TaskState::kAlarm},
      {"10JEC11FM902_XQ01", 0, std::nullopt, 0, TaskState::kOk},
      {"10LAB30FM902_XQ01", std::nullopt, std::nullopt, 32, TaskState::kWarning},
      {"10JEF10FM904_XQ01", kNaN, std::nullopt, 48, TaskState::kWarning},
      {"10JEF10FM903_XQ01", std::nullopt, std::nullopt, -40, TaskState::kWarning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TaskStatus& task = taskTagged(tasks, c.tag);
    // Presence is checked first, so the dereference at the NaN branch cannot read an empty
    // optional.
    ASSERT_EQ(c.value.has_value(), task.value.has_value());
    // NaN never equals itself, so the surge value must be compared with isnan instead of
    // EXPECT_EQ.
    if (c.value && std::isnan(*c.value)) {
      EXPECT_TRUE(std::isnan(*task.value));
    } else {
      EXPECT_EQ(c.value, task.value);
    }
    EXPECT_EQ(c.full_cycles, task.full_cycles);
    EXPECT_EQ(c.day_max, task.day_max);
    EXPECT_EQ(c.state, task.state);
  }
}

}  // namespace
}  // namespace tolmo
