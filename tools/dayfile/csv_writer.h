// Writes the records of a decoded day-data file as CSV for a historian or a data-frame tool: one
// line per record with its local date-time, the task's number, tag and kind, the number that
// tells apart records of one task at one second, and the values in columns named for what they
// hold. The task titles and units are in the task table (task_table.h); result sets are not
// part of it (the JSON form carries them). Writes only to the given stream.
#ifndef TOLMO_TOOLS_DAYFILE_CSV_WRITER_H_
#define TOLMO_TOOLS_DAYFILE_CSV_WRITER_H_

#include <optional>
#include <ostream>

#include "tools/dayfile/day_file.h"
#include "tools/dayfile/day_zone.h"

namespace dayfile {

// Header "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K",
// followed by "value1,...,valueM" only when a block has no named values (another kind, or a
// value count that is not its kind's), M the largest value count of such blocks.
//   timestamp  "2012-03-07T23:00:00", local time of the engine's day (timestamp.h)
//   tag        the task's tag (as on its line of the day report); empty when unknown
//   kind       "pulsation", "stratification", or the number of another kind
//   point      0 for the first record of the task at that second, 1 for a second one, ...
//              (point_numbers.h): tag (or kind and task), timestamp and point are unique
//   values     a stratification row fills delta_t_C, a pulsation row nozzle_temperature_C and
//              stress_equivalent_K (the counted value, a stress-equivalent temperature
//              difference in kelvin, task_facts.h), in their shortest round-trip form; a cell that
//              does not apply is empty; a NaN is "nan"
// `zone`: the zone of the day, whose offset each timestamp carries; none: local times only.
void writeCsv(const DayFile& file, std::ostream& out,
              const std::optional<DayZone>& zone = std::nullopt);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_CSV_WRITER_H_
