// The alarm a stratification task registers: the day's first exceedance of its limit (a
// stratification value of greater magnitude), which its day data keeps as its result. Whether
// it stands, and what the engine's log says when it is raised. Pure: nothing here fails or
// changes the task.
#ifndef TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_ALARM_H_
#define TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_ALARM_H_

#include <string>

#include "engine/stratification/stratification_info.h"

namespace tolmo {

// Whether an exceedance is registered today: the task's result set holds it. The change of
// day empties the result set.
bool exceedanceRegistered(const CStratificationInfo& task);
// "10LAB10EK902_XQ01, stratification 45.5 °C beyond the permitted 40 °C: <task title>", with
// the value registered; without a registered exceedance, the day maximum.
std::string stratificationAlarmText(const CStratificationInfo& task);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_ALARM_H_
