// What stands beside a day-data file, by the names the engine writes (output_names.h): whether
// it is the running day's file, its day report and the folder its day page goes into.
//
//   brk1_2012_03/brk1_2012_03_07_TolmoT.dat          report brk1_2012_03_07_TolmoT.tol,
//                                                    page brk1_2012_03_07_charts
//   brk1_2012_03/brk1_2012_03_08_TolmoT.running.dat  report ..._TolmoT.running.tol,
//                                                    page brk1_2012_03_08_running_charts
// A file under another name (a numbered copy, a file renamed by hand) is no running day's file;
// its report is its name with ".tol" for ".dat" (none for another ending) and its page folder is
// its name without the last ending, with "_charts".
#ifndef TOLMO_TOOLS_DAYFILE_DAY_FILE_PLACE_H_
#define TOLMO_TOOLS_DAYFILE_DAY_FILE_PLACE_H_

#include <optional>
#include <string>

namespace dayfile {

struct DayFilePlace {
  bool running = false;
  std::optional<std::string> report;  // where the report is when there is one, beside the file
  std::string page_folder;
};

// The place of the day-data file at `path`; the paths keep the folder part of `path`.
DayFilePlace placeOf(const std::string& path);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_DAY_FILE_PLACE_H_
