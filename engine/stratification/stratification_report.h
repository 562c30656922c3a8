// The stratification part of the day report, as text: the alarm table (tasks whose day
// maximum is above the limit), the value table of all fourteen tasks and the summary of their
// calculation states. Pure: the module writes the text into its day report files.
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

}  // namespace tolmo

#endif  // TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_REPORT_H_
