// Writes one complete day file into its folder, whole or not at all, without ever replacing a
// file that holds anything else: what stands at the day's name decides where the bytes go. A
// file found with exactly these bytes is left as it is (the day written again after a crash); a
// file with only what an empty day holds is replaced; anything else is kept, and the day's file
// takes the next free numbered name ("....tol.1"). Lines are the caller's to print.
#ifndef TOLMO_ENGINE_SERVICE_DAY_FILE_WRITE_H_
#define TOLMO_ENGINE_SERVICE_DAY_FILE_WRITE_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/service/file_system.h"

namespace tolmo {

// What stood at the day file's name before the write.
enum class FoundAtName {
  kNothing,
  kSameBytes,   // left as it was
  kEmptyDay,    // only an empty day's content: replaced
  kOtherData,   // kept; the day's file took a numbered name
  kNotRegular,  // a folder, a link, a FIFO, a device: kept, likewise
};

struct DayFileWrite {
  bool ok = false;
  int error = 0;  // errno of the failure when not ok
  FoundAtName found = FoundAtName::kNothing;
  bool unchanged = false;  // ok, and the file was already there with these bytes
  std::string path;        // where the day's file is, or was to go
};

// A day file's bytes in the pieces they were made in (the date head, each module's blocks),
// which are never joined: a day's blocks run to megabytes.
using DayBytes = std::vector<std::string>;

// The day's file `bytes` at `path` (created with `mode` narrowed by the umask, through a
// temporary name). `empty_day` is what the file of a day without content holds: nothing for the
// report, the date head for the day-data file. A copy under a numbered name that already holds
// these bytes counts as written. With `goes_on`, a regular file with other data at `path` is an
// earlier part of the same day (written when an earlier run stopped, from the state this day
// goes on from) and is replaced.
DayFileWrite writeDayFile(FileSystem& files, const std::string& path, const DayBytes& bytes,
                          std::string_view empty_day, mode_t mode, bool goes_on = false);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_DAY_FILE_WRITE_H_
