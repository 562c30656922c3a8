// What the stratification module puts into the day files: its part of the day report as text
// (the alarm table of tasks whose day maximum is above the limit, the value table of all
// fourteen tasks, the summary of their calculation states) and its day-data blocks. Pure.
#ifndef TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_REPORT_H_
#define TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_REPORT_H_

#include <string>

#include "engine/stratification/stratification_values.h"

namespace tolmo {

// One alarm-table line, or nothing when the day maximum is not above the limit.
std::string stratificationAlarmLine(const CStratificationInfo& task);
// One value-table line: tag, time of the maximum, maximum, limit and description.
std::string stratificationValueLine(const CStratificationInfo& task);
std::string stratificationReport(const CStratificationValues& tasks);
// The blocks of the tasks calculated at least once (state neither CalcNoData nor CalcFailed),
// back to back in list order; a reader tells them apart by kind and task number.
std::string stratificationDayBlocks(const CStratificationValues& tasks);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_REPORT_H_
