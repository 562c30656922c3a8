/*
 * Gives the words both status files print for the task kinds, alarm states and recovery states,
 * and turns a timespec into Unix seconds rounded to the millisecond.
 */
#include "engine/service/status_snapshot.h"

#include <cmath>

namespace tolmo {

const char* taskKindText(TaskKind kind) {
  return kind == TaskKind::kPulsation ? "pulsation" : "stratification";
}

const char* alarmStateText(TaskState state) { return severityName(state); }

const char* recoveryStateText(RecoveryState state) {
  switch (state) {
    case RecoveryState::kOff:
      // kOff breaks out to the final return, as would any value not listed.
      break;
    case RecoveryState::kOn:
      return "on";
    case RecoveryState::kResumed:
      return "resumed";
    case RecoveryState::kDisabled:
      return "disabled";
  }
  return "off";
}

double unixSeconds(const timespec& time) {
  // Nanoseconds are rounded to whole milliseconds: 123456789 ns gives 123 ms and .123; 999600000
  // ns rounds to 1000 ms, which adds a whole second.
  return static_cast<double>(time.tv_sec) + std::round(time.tv_nsec / 1e6) / 1000;
}

}  // namespace tolmo
