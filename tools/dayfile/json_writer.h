// Writes a decoded day-data file as one JSON document: the date, the blocks with their result
// sets (pulsation points, stratification residuals, MCP load residuals with their pairs,
// temperature residuals) and records, and the decoding error or null. Writes only to the stream.
//
//   {"date": "DD.MM.YYYY" or null,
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
//      "units":       one unit per value of a record: pulsation ["°C", "°C"] (the nozzle
//                     temperature, the counted derived value), stratification ["°C", ""] (the
//                     stratification value, an always-zero second value)
//      "value_count": N
//      "points" | "residuals" | "mcp_residuals" | "temperature_residuals": the result set
//      "records":     [{"second", "time", "values": N numbers}]}],
//    "error": null or {"offset", "expected", "found"}}
//
// "title", "tag", "alarm_tag", "limit", "permitted" and "units" come from the engine's task
// tables; they are null for a kind or task number the engine has no task of, and "units" is also
// null when the block's value count is not the task's.
#ifndef TOLMO_TOOLS_DAYFILE_JSON_WRITER_H_
#define TOLMO_TOOLS_DAYFILE_JSON_WRITER_H_

#include <optional>
#include <ostream>

#include "tools/dayfile/day_file.h"

namespace dayfile {

// The document is complete and valid also after a fault: it holds the blocks decoded before it
// and "error": {"offset": ..., "expected": ..., "found": ...}. NaN and infinities are null.
void writeJson(const DayFile& file, const std::optional<DecodeError>& error, std::ostream& out);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_JSON_WRITER_H_
