// The state of every task as an output record shows it: the 23 pulsation tasks, then the 14
// stratification tasks, each with its facts (tag, title, limit or permitted number) from the
// task tables and its figures from the record's fields.
#ifndef TOLMO_ENGINE_SERVICE_STATUS_TASKS_H_
#define TOLMO_ENGINE_SERVICE_STATUS_TASKS_H_

#include <vector>

#include "engine/runtime/tolmo_records.h"
#include "engine/service/status_snapshot.h"

namespace tolmo {

// The alarm state of `used` against `whole` (both by magnitude): kAlarm above it, kWarning from
// 80 % of it.
TaskState alarmState(double used, double whole);

// Every task, in the order of the task tables. Without a record (none taken yet) the figures
// are empty and every state is kOk. A pulsation task's full cycles are its half-cycles halved,
// rounded down (the day report's count); a stratification task's state follows its day maximum.
std::vector<TaskStatus> taskStatuses(const CTolmoOutput* output);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_STATUS_TASKS_H_
