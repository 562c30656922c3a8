// The alarm a pulsation task registers: its full cycles (half-cycles counted since the engine
// started, halved) beyond the permitted number. Whether it stands, and what the engine's log
// says when it is raised. Pure: nothing here fails or changes the task.
#ifndef TOLMO_ENGINE_PULSATION_PULSE_ALARM_H_
#define TOLMO_ENGINE_PULSATION_PULSE_ALARM_H_

#include <string>

#include "engine/pulsation/pulse_catalogue.h"

namespace tolmo {

// The task's full cycles: its registered half-cycles divided by two, rounded down.
unsigned fullCycles(const CPulseStored& task);
// Whether the full cycles are beyond the permitted number (201 half-cycles of 100 permitted are
// not, 202 are).
bool pastPermittedCycles(const CPulseStored& task);
// "10LAB10EK903_XQ01, 101 full cycles beyond the permitted 100: <task title>".
std::string pulseAlarmText(const CPulseStored& task);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_PULSATION_PULSE_ALARM_H_
