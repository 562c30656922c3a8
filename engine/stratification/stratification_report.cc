#include "engine/stratification/stratification_report.h"

#include "engine/runtime/report_text.h"

namespace {

const char kTitle[] = "Отчет по задачам стратификация теплоносителя:";
const char kDeviations[] = "Зарегистрированные отклонения:";
const char kSummary[] = "Итого по задачам стратификация теплоносителя";
const char kMessageId[] = "идентификатор сообщения";
const char kDescription[] = "описание";

constexpr std::size_t kTagWidth = 30;
constexpr std::size_t kTimeWidth = 25;
constexpr std::size_t kNumberWidth = 30;

std::string alarmHeader() { return leftJustified(kMessageId, kTagWidth) + kDescription + "\n"; }

std::string valueHeader() {
  return leftJustified(kMessageId, kTagWidth) + leftJustified("время регистрации", kTimeWidth) +
         leftJustified("максимальное значение", kNumberWidth) +
         leftJustified("допустимое значение", kNumberWidth) + kDescription + "\n";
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
  std::string text = std::string(kTitle) + "\n\n" + kDeviations + "\n" + alarmHeader();
  tasks.forEachInCycleOrder(
      [&text](const CStratificationInfo& task) { text += stratificationAlarmLine(task); });
  text += std::string(kDeviations) + "\n" + valueHeader();
  tasks.forEachInCycleOrder(
      [&text](const CStratificationInfo& task) { text += stratificationValueLine(task); });
  text += std::string("\n") + kSummary + "\n";
  tasks.forEachInListOrder([&text](const CStratificationInfo& task) {
    text += task.m_dayData.m_name + "\n" + task.m_dayData.get_Result()->get_FormatTypeCalc() +
            "\n\n";
  });
  return text + "\n\n\n\n";
}
