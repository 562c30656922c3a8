// Writes the records of a decoded day-data file as CSV: a header line, then one line per
// record with the date, the task kind, number and title, the second, the time and the values.
// Results sets are not part of it (the JSON form carries them). Writes only to the given stream.
#ifndef TOLMO_TOOLS_DAYFILE_CSV_WRITER_H_
#define TOLMO_TOOLS_DAYFILE_CSV_WRITER_H_

#include <ostream>

#include "tools/dayfile/day_file.h"

namespace dayfile {

// Header "date,kind,task,title,second,time,value1,...,valueM", M the largest value count of
// the file's blocks; a block with fewer values leaves the remaining fields empty, a file without
// head leaves the date empty, a task without title leaves the title empty.
void writeCsv(const DayFile& file, std::ostream& out);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_CSV_WRITER_H_
