/*
 * Builds the pulsation report text and the day-data blocks from the task map. pulseReport writes
 * three sections: the alarm lines, the count table and each task's day-data name with its
 * formatted calculation state. Each section walks the tasks in map order, and the fixed-width
 * fields are padded with leftJustified. pulseDayBlocks sizes its text from each task's data bytes
 * plus head room. It then writes the blocks of every task whose state is neither CalcNoData nor
 * CalcFailed.
 */
#include "engine/pulsation/pulse_report.h"

#include <memory>
#include <sstream>

#include "engine/daydata/PulseCycle.h"
#include "engine/daydata/day_text.h"
#include "engine/pulsation/pulse_alarm.h"
#include "engine/runtime/report_text.h"

namespace tolmo {

namespace {

const char kTitle[] = "Отчет по задачам термопульсации теплоносителя:";
const char kCountHeader[] =
    "идентификатор сообщения  время регистрации  число циклов  допустимое значение  описание";
const char kSummary[] = "Итого по задачам термопульсации";

}  // namespace

std::string pulseAlarmLine(const CPulseStored& task) {
  // A task within its limit contributes an empty string, so the report shows no line for it.
  if (!pastPermittedCycles(task)) return std::string();
  return leftJustified(task.m_alarmTag, kTagWidth) + task.m_alarmText + "\n";
}

std::string pulseCountLine(const CPulseStored& task) {
  // A task needs two registered extrema before its time of registration is shown.
  const std::string& time = task.m_count > 1 ? task.m_lastTime : std::string(kNoDataText);
  // The cycle column shows fullCycles, while m_count (half-cycles) only gates the time column.
  // With m_count 0 or 1 the no-data text stands in its place.
  return leftJustified(task.m_countTag, kTagWidth) + leftJustified(time, kTimeWidth) +
         leftJustified(std::to_string(fullCycles(task)), kNumberWidth) +
         leftJustified(std::to_string(task.m_setpoint), kNumberWidth) + task.m_countText + "\n";
}

std::string pulseReport(const PulseTasks& tasks) {
  std::string text = std::string(kTitle) + "\n\n" + kDeviationsText + "\n" +
                     leftJustified(kMessageIdText, kTagWidth) + kDescriptionText + "\n";
  for (const auto& entry : tasks) text += pulseAlarmLine(entry.second);
  text += std::string(kDeviationsText) + "\n" + kCountHeader + "\n";
  for (const auto& entry : tasks) text += pulseCountLine(entry.second);
  text += std::string("\n\n") + kSummary + "\n";
  for (const auto& entry : tasks) {
    const CTolmoTaskDayData& day = entry.second.m_dayData;
    text += day.m_name + "\n" + day.get_Result()->get_FormatTypeCalc() + "\n\n";
  }
  return text + "\n";
}

std::string pulseDayBlocks(const PulseTasks& tasks, const tm& day_start, const TimeZone& zone) {
  std::size_t expected = 0;
  // Each task adds kDayBlockHeadRoom on top of its own data bytes.
  for (const auto& entry : tasks)
    expected += kDayBlockHeadRoom + entry.second.m_dayData.dataBytes();
  return writeDayText(expected, [&](std::ostream& out) {
    for (const auto& entry : tasks) {
      const CTolmoTaskDayData& day = entry.second.m_dayData;
      const TTypeTaskCalc state = day.get_Result()->m_typeTaskCalc;
      // A task that has no data or has failed is left out of the blocks entirely.
      if (state == CalcNoData || state == CalcFailed) continue;
      // A copy of the result set is re-based; the task's own points keep their seconds.
      std::unique_ptr<CTaskResult> rebased = day.get_Result()->clone();
      tm start = day_start;
      // Only pulse-type results are re-based; a result of any other type is written with its times
      // as they are.
      if (rebased->get_TaskType() == TaskTypePulse) {
        static_cast<CPulseTaskResult&>(*rebased).updateTime(start, zone);
      }
      day.Write(&out, *rebased);
    }
  });
}

}  // namespace tolmo
