// What an output folder holds, day by day, found by the names the engine writes by
// (engine/daydata/output_names.h): each day's report and day-data file, their numbered copies
// (the same day written again with other bytes), the running day's files, the day's page and the
// running day's page; and the overview. Paths are relative to the folder. Day files are looked
// for in the month folders and in the folder itself (where they go when a month folder cannot
// be made); a name found in both is listed once, the month folder's first and the other among
// the copies. Only regular files and real folders count: symbolic links are passed by.
#ifndef TOLMO_TOOLS_DAYFILE_FOLDER_LISTING_H_
#define TOLMO_TOOLS_DAYFILE_FOLDER_LISTING_H_

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/daydata/output_names.h"

namespace dayfile {

struct ListedDay {
  tolmo::NameDate date;
  std::optional<std::string> report;
  std::optional<std::string> data;
  std::vector<std::string> copies;  // numbered copies, reports then data, by number
  std::optional<std::string> running_report;
  std::optional<std::string> running_data;
  std::optional<std::string> page;
  std::optional<std::string> running_page;
};

struct FolderListing {
  std::vector<ListedDay> days;  // oldest first
  std::optional<std::string> overview;
};

// The listing of `folder`; nothing when it is not a folder that can be read.
std::optional<FolderListing> listFolder(const std::string& folder);

// One day a line, "YYYY-MM-DD" and its files by role:
//   2012-03-07 report brk1_2012_03/brk1_2012_03_07_TolmoT.tol
//   2012-03-07 data brk1_2012_03/brk1_2012_03_07_TolmoT.dat
//   2012-03-07 copy brk1_2012_03/brk1_2012_03_07_TolmoT.dat.1
//   2012-03-08 running_data brk1_2012_03/brk1_2012_03_08_TolmoT.running.dat
// and "overview overview/index.html" last when there is one.
void writeListingText(const FolderListing& listing, std::ostream& out);

// {"days": [{"date": "2012-03-07", "report": ..., "data": ..., "copies": [...],
//   "running_report": ..., "running_data": ..., "page": ..., "running_page": ...}],
//  "overview": ...}; a missing file is null.
void writeListingJson(const FolderListing& listing, std::ostream& out);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_FOLDER_LISTING_H_
