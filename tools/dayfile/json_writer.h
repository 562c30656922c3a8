// Writes a decoded day-data file as one JSON document: the date, the blocks with their result
// sets (pulsation points, stratification residuals, MCP load residuals with their pairs,
// temperature residuals) and records, and the decoding error or null. Writes only to the stream.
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
