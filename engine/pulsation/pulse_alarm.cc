/*
 * Derives a pulsation task's alarm state and log text from its half-cycle count and permitted full
 * cycles.
 */
#include "engine/pulsation/pulse_alarm.h"

namespace tolmo {

// Integer division drops an unfinished half-cycle: 203 half-cycles give 101.
unsigned fullCycles(const CPulseStored& task) { return static_cast<unsigned>(task.m_count / 2); }

bool pastPermittedCycles(const CPulseStored& task) { return fullCycles(task) > task.m_setpoint; }

std::string pulseAlarmText(const CPulseStored& task) {
  return task.m_alarmTag + ", " + std::to_string(fullCycles(task)) +
         " full cycles beyond the permitted " + std::to_string(task.m_setpoint) + ": " +
         task.m_dayData.m_name;
}

}  // namespace tolmo
