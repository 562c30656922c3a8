// What the pulsation module puts into the day files: the pulsation part of the day report
// (alarm lines, the cycle-count table and the summary of calculation states) as UTF-8 text
// with widths counted in bytes, and the day-data blocks of the tasks that were calculated.
// Producing the text cannot fail; a failed stream swallows the blocks.
#ifndef TOLMO_ENGINE_PULSATION_PULSE_REPORT_H_
#define TOLMO_ENGINE_PULSATION_PULSE_REPORT_H_

#include <ctime>
#include <ostream>
#include <string>

#include "engine/pulsation/pulse_catalogue.h"

namespace tolmo {

// The alarm line of a task whose full cycles exceed the permitted number, else nothing.
std::string pulseAlarmLine(const CPulseStored& task);
// The task's line of the cycle-count table.
std::string pulseCountLine(const CPulseStored& task);
// The whole pulsation report, tasks in key order.
std::string pulseReport(const PulseTasks& tasks);

// Appends the day-data block of every task that was calculated at least once today (state
// CalcDone or CalcPartial), after re-basing its points of earlier days against `fileOpenTime`
// (which is normalised in place).
void writePulseDayBlocks(std::ostream* out, PulseTasks& tasks, tm& fileOpenTime);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_PULSATION_PULSE_REPORT_H_
