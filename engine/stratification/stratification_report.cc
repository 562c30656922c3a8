/*
 * Builds the module's day-report text and its day-data blocks from the tasks. The report holds the
 * alarm table and the value table, both in cycle order, then each task's name and formatted
 * calculation state in list order. The day blocks go into a buffer sized in advance from every
 * task's data bytes plus a fixed head room.
 */
#include "engine/stratification/stratification_report.h"

#include <sstream>

#include "engine/daydata/day_text.h"
#include "engine/runtime/report_text.h"

namespace tolmo {

namespace {

const char kTitle[] = "Отчет по задачам стратификация теплоносителя:";
const char kSummary[] = "Итого по задачам стратификация теплоносителя";

std::string alarmHeader() {
  return leftJustified(kMessageIdText, kTagWidth) + kDescriptionText + "\n";
}

std::string valueHeader() {
  return leftJustified(kMessageIdText, kTagWidth) + leftJustified("время регистрации", kTimeWidth) +
         leftJustified("максимальное значение", kNumberWidth) +
         leftJustified("допустимое значение", kNumberWidth) + kDescriptionText + "\n";
}

}  // namespace

std::string stratificationAlarmLine(const CStratificationInfo& task) {
  // A signed comparison: a negative maximum of large magnitude raises no alarm line.
  if (!(task.m_maxValue > task.m_limit)) return std::string();
  return leftJustified(task.m_alarmTag, kTagWidth) + task.m_alarmText + "\n";
}

std::string stratificationValueLine(const CStratificationInfo& task) {
  return leftJustified(task.m_valueTag, kTagWidth) + leftJustified(task.m_maxTime, kTimeWidth) +
         leftJustified(formatNumber(task.m_maxValue), kNumberWidth) +
         leftJustified(formatNumber(task.m_limit), kNumberWidth) + task.m_valueText + "\n";
}

std::string stratificationReport(const CStratificationValues& tasks) {
  // kDeviationsText heads both tables; the alarm table adds only tasks whose signed maximum is
  // above their limit.
  std::string text = std::string(kTitle) + "\n\n" + kDeviationsText + "\n" + alarmHeader();
  tasks.forEachInCycleOrder(
      [&text](const CStratificationInfo& task) { text += stratificationAlarmLine(task); });
  text += std::string(kDeviationsText) + "\n" + valueHeader();
  tasks.forEachInCycleOrder(
      [&text](const CStratificationInfo& task) { text += stratificationValueLine(task); });
  text += std::string("\n") + kSummary + "\n";
  tasks.forEachInListOrder([&text](const CStratificationInfo& task) {
    text +=
        task.m_dayData.m_name + "\n" + task.m_dayData.get_Result()->get_FormatTypeCalc() + "\n\n";
  });
  return text + "\n\n\n\n";
}

std::string stratificationDayBlocks(const CStratificationValues& tasks) {
  std::size_t expected = 0;
  tasks.forEachInListOrder([&expected](const CStratificationInfo& task) {
    // The reserve counts every task, including those skipped below, so it can only overestimate.
    expected += kDayBlockHeadRoom + task.m_dayData.dataBytes();
  });
  return writeDayText(expected, [&tasks](std::ostream& out) {
    tasks.forEachInListOrder([&out](const CStratificationInfo& task) {
      const TTypeTaskCalc state = task.m_dayData.get_Result()->m_typeTaskCalc;
      // Every state except CalcNoData and CalcFailed is written, so a task cleared for the new day
      // and not yet computed produces no block.
      if (state != CalcNoData && state != CalcFailed) task.m_dayData.Write(&out);
    });
  });
}

}  // namespace tolmo
