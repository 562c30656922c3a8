// What the pulsation module puts into the day files: the pulsation part of the day report
// (alarm lines, the cycle-count table and the summary of calculation states) as UTF-8 text
// with widths counted in bytes, and the day-data blocks of the tasks that were calculated.
// Pure: nothing here fails or changes the tasks.
#ifndef TOLMO_ENGINE_PULSATION_PULSE_REPORT_H_
#define TOLMO_ENGINE_PULSATION_PULSE_REPORT_H_

#include <ctime>
#include <string>

#include "engine/pulsation/pulse_catalogue.h"
#include "engine/runtime/time_zone.h"

namespace tolmo {

// The alarm line of a task whose full cycles exceed the permitted number, else nothing.
std::string pulseAlarmLine(const CPulseStored& task);
// The task's line of the cycle-count table.
std::string pulseCountLine(const CPulseStored& task);
// The whole pulsation report, tasks in key order.
std::string pulseReport(const PulseTasks& tasks);

// The day-data blocks of every task calculated at least once today (state CalcDone or
// CalcPartial), in key order; points registered before `day_start` (its date in `zone`) carry
// the negative second they have relative to the start of that day.
std::string pulseDayBlocks(const PulseTasks& tasks, const tm& day_start, const TimeZone& zone);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_PULSATION_PULSE_REPORT_H_
