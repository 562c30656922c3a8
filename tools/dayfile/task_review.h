// What a day's summary says of each task beside its samples: the task's row of the day report
// and how far the task went towards its limit, by the one severity rule (severity.h).
//
// The row is the line of the day report's value table that starts with the task's tag (the
// last such line: a report written again after a restart follows the earlier one): its time,
// one word "2012.03.07_23:39:06" or the report's "нет данных", then its number. Pulsation: the
// time of the last registration and the full cycles since the engine started; stratification:
// the time of the day maximum and the maximum, signed.
//
// What is used of the limit: a nozzle's full cycles (the report's, else half the day's points,
// rounded down) against its permitted number; a section's day maximum by magnitude (the
// report's, else the largest stored sample's) against its limit, an exceedance registered
// today making it an alarm whatever the figures.
#ifndef TOLMO_TOOLS_DAYFILE_TASK_REVIEW_H_
#define TOLMO_TOOLS_DAYFILE_TASK_REVIEW_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/severity.h"
#include "tools/dayfile/day_file.h"

namespace dayfile {

struct ReportRow {
  std::optional<std::string> time;       // nothing for "нет данных"
  std::optional<std::string> timestamp;  // the time in ISO 8601, "2012-03-07T23:39:06"; nothing
                                         // without a time or for a time of another shape
  double number = 0;
};

// The rows of a day report by the tag that starts them; a line whose number is missing or not a
// number gives no row.
using ReportRows = std::map<std::string, ReportRow, std::less<>>;
ReportRows reportRows(std::string_view report);

struct TaskReview {
  std::optional<ReportRow> row;          // the task's row of the report, when there is one
  std::optional<double> used;            // full cycles, or the day maximum (signed)
  std::optional<double> percent;         // of the permitted number or limit, by magnitude
  std::optional<tolmo::Severity> level;  // nothing for a kind without a limit (not a nozzle
                                         // or a section)
};

// The review of a block of a pulsation or stratification task; `rows` may be empty (no report).
TaskReview reviewTask(const Block& block, const ReportRows& rows);

// How far `used` went towards `whole` by the one severity rule: the percentage by magnitude
// (none without both, or with a zero whole) and the level, an alarm whenever `registered`.
struct Standing {
  std::optional<double> percent;
  tolmo::Severity level = tolmo::Severity::kOk;
};
Standing standingOf(const std::optional<double>& used, const std::optional<double>& whole,
                    bool registered);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_TASK_REVIEW_H_
