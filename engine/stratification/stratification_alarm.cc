/*
 * Reads a stratification task's registered exceedance from the result set its day data holds. It
 * builds the alarm message from the first registered value or, when none is registered, from the
 * day maximum.
 */
#include "engine/stratification/stratification_alarm.h"

#include "engine/daydata/StratifResidual.h"
#include "engine/runtime/report_text.h"

namespace tolmo {
namespace {

const CStratifTaskResult& residuals(const CStratificationInfo& task) {
  // The cast assumes the day data's result is a CStratifTaskResult, the same cast recordValue
  // makes before adding an exceedance.
  return static_cast<const CStratifTaskResult&>(*task.m_dayData.get_Result());
}

}  // namespace

bool exceedanceRegistered(const CStratificationInfo& task) { return residuals(task).size() > 0; }

std::string stratificationAlarmText(const CStratificationInfo& task) {
  const std::vector<CStratifResidual>& registered = residuals(task).get_Residuals();
  const double value = registered.empty() ? task.m_maxValue : registered.front().m_value1;
  return task.m_alarmTag + ", stratification " + formatNumber(value) + " °C beyond the permitted " +
         formatNumber(task.m_limit) + " °C: " + task.m_dayData.m_name;
}

}  // namespace tolmo
