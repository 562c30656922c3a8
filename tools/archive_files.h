// Which archive files a replay reads and the day each one holds. An archive file is named
// "brk1..." and ends with its date as YYYY?MM?DD (any non-digit separators). Listing prints
// one line per entry examined; failures are printed and leave entries out, never abort.
#ifndef TOLMO_TOOLS_ARCHIVE_FILES_H_
#define TOLMO_TOOLS_ARCHIVE_FILES_H_

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

namespace tolmo {

constexpr char szMask[] = "brk1";  // every archive file name begins with it

// Seconds from 1970-01-01 00:00 to 00:00 of the date in the last ten characters of `path`,
// counted without any time-zone offset; 0 when the path is shorter or the date is not valid.
time_t get_DateFromFileName(const std::string& path);

// The archive files of `folder` in alphabetical order; sub-folders are reported and skipped.
// Entries that are neither folders nor regular files (a FIFO, a device) are reported and listed
// too, for the replay to refuse by name. An unreadable folder gives an empty list.
std::vector<std::string> GetFileList(const std::string& folder, std::ostream& out);

// The files `path` stands for (a folder's archive files, or the file itself), printed after two
// empty lines. False, after a line naming the path and the reason, when it cannot be examined.
bool collectArchivePaths(const std::string& path, std::ostream& out,
                         std::vector<std::string>& files);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_ARCHIVE_FILES_H_
