// Writes the records of a decoded day-data file as CSV that joins the day report and other
// tools: one line per record with its local date-time, the task's kind, number, tag and title,
// the second of the day and the values in columns named for what they hold. Result sets are not
// part of it (the JSON form carries them). Writes only to the given stream.
#ifndef TOLMO_TOOLS_DAYFILE_CSV_WRITER_H_
#define TOLMO_TOOLS_DAYFILE_CSV_WRITER_H_

#include <ostream>

#include "tools/dayfile/day_file.h"

namespace dayfile {

// Header "timestamp,kind,task,tag,title,second,delta_t_C,nozzle_temperature_C,derived_value_C",
// followed by "value1,...,valueM" only when a block has no named values (another kind, or a
// value count that is not its kind's), M the largest value count of such blocks.
//   timestamp  "2012-03-07T23:00:00", local time of the engine's day; empty without date head
//   kind       "pulsation", "stratification", or the number of another kind
//   tag, title the task's tag (as on its line of the day report) and title; empty when unknown
//   values     a stratification row fills delta_t_C, a pulsation row nozzle_temperature_C and
//              derived_value_C; a cell that does not apply is empty; a NaN is "nan"
void writeCsv(const DayFile& file, std::ostream& out);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_CSV_WRITER_H_
