// Writes a decoded day-data file as one JSON document: the date, the blocks with their result
// sets (pulsation points, stratification residuals, MCP load residuals with their pairs,
// temperature residuals) and records, and the decoding error or null. Writes only to the stream.
//
//   {"date": "DD.MM.YYYY" or null,
//    "point_kinds": {"-1": ..., "0": ..., "1": ...}: what each kind of pulsation point stands
//                   for (a cycle opens, closes), in words
//    "zone": {"name": "Europe/Moscow", "utc_offset": "+03:00"}: the zone of the day's local
//            times (day_zone.h), or null when it is not known
//    "files": {"running": true for the running day's file, "report": the day report's path
//             beside it or null, "page": the folder of its day page} (day_file_place.h), or
//             null when the file's path is not known
//    "report_rows": {"TAG": {"time", "number"}} of every row of the day report (as "report"
//             below), or null when no report was read
//    "warning_percent": 80, the share of a limit from which a task is a warning
//    "blocks": [{
//      "offset":      where the block begins in the file, bytes
//      "kind":        1 pulsation, 2 stratification, 3 MCP load, 5 temperature
//      "task":        the task number
//      "title":       the task title of the day report
//      "tag":         pulsation: the tag of the cycle count; stratification: the tag of the
//                     day maximum (the line of the task in the day report starts with it)
//      "alarm_tag":   the tag of the task's alarm
//      "limit":       stratification: the permissible value, °C; else null
//      "permitted":   pulsation: the permitted number of full cycles; else null
//      "swing_threshold": pulsation: the smallest swing between a turning point and the next
//                     that is counted, K (the same for every task); else null
//      "units":       one unit per value of a record: pulsation ["°C", "K"] (the nozzle
//                     temperature; the counted value, a stress-equivalent temperature
//                     difference, task_facts.h), stratification ["°C", ""] (the
//                     stratification value, an always-zero second value)
//      "value_names": the CSV column of each value: pulsation ["nozzle_temperature_C",
//                     "stress_equivalent_K"], stratification ["delta_t_C", null] (the second
//                     value is not exported); ["value1", ...] for a block of another kind or
//                     with another value count than its kind's
//      "value_count": N
//      "points" | "residuals" | "mcp_residuals" | "temperature_residuals": the result set; a
//                     point is {"kind", "second", "time", "value1", "value2", "swing_range"},
//                     the swing range to the next registered point of the block or null
//                     (swing_ranges.h)
//      "records":     [{"second", "time", "values": N numbers}]}],
//    "error": null or {"offset", "expected", "found"}}
//
// The summary form has, instead of "records", "record_count" and "extremes": one entry per value,
// {"min", "min_second", "max", "max_second"} over the value's non-NaN samples (the first record
// on a tie), or null when there is none; taken from the block's record_summary when the file
// was decoded with Records::kSummarized.
//
// Both forms end each block with what the day report and the figures say of the task
// (task_review.h): "report": {"time": "2012.03.07_23:39:06" or null for the report's "нет
// данных", "timestamp": the time in ISO 8601 ("2012-03-07T23:39:06") or null, "number": the
// full cycles since the engine started, or the day maximum} or null
// when the report has no row of the task; "used": the full cycles (the report's, else half
// the day's points) or the day maximum (the report's, else the largest sample by magnitude);
// "percent": of the permitted number or limit, by magnitude; "level": "ok", "warning" (from
// 80 %) or "alarm" (past it, or a section with an exceedance registered today).
//
// "title", "tag", "alarm_tag", "limit", "permitted", "swing_threshold" and "units" come from the
// engine's task tables; they are null for a kind or task number the engine has no task of, and
// "units" is also null when the block's value count is not the task's.
#ifndef TOLMO_TOOLS_DAYFILE_JSON_WRITER_H_
#define TOLMO_TOOLS_DAYFILE_JSON_WRITER_H_

#include <optional>
#include <ostream>

#include "tools/dayfile/day_file.h"
#include "tools/dayfile/day_file_place.h"
#include "tools/dayfile/day_zone.h"
#include "tools/dayfile/task_review.h"

namespace dayfile {

enum class JsonForm { kRecords, kSummary };

// What is known of the day beside its file.
struct DayContext {
  std::optional<ReportRows> report_rows;  // the day report's rows; none: no report was read
  std::optional<DayZone> zone;            // none: not known
  std::optional<DayFilePlace> place;      // none: the file's path is not known
};

// The report's rows as {"TAG": {"time": ... or null, "number": ...}, ...}, one row a line.
void writeReportRows(const ReportRows& rows, std::ostream& out);

// The document is complete and valid also after a fault: it holds the blocks decoded before it
// and "error": {"offset": ..., "expected": ..., "found": ...}. NaN and infinities are null.
void writeJson(const DayFile& file, const std::optional<DecodeError>& error, std::ostream& out,
               JsonForm form = JsonForm::kRecords, const DayContext& context = {});

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_JSON_WRITER_H_
