// The engine's day files on disk: for the open day, one day report "<stem>_TolmoT.tol" and one
// day-data file "<stem>_TolmoT.dat" in every output folder, inside a month directory created
// on demand (mode 0755). A month directory that cannot be created sends the files to the output
// folder itself; a file that cannot be opened swallows what is written to it, silently.
#ifndef TOLMO_ENGINE_RUNTIME_DAY_FILES_H_
#define TOLMO_ENGINE_RUNTIME_DAY_FILES_H_

#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/day_sink.h"

namespace tolmo {

class DayFiles : public DaySink {
 public:
  explicit DayFiles(std::vector<std::string> folders);
  DayFiles(const DayFiles&) = delete;
  DayFiles& operator=(const DayFiles&) = delete;

  void openDay(const tm& date) override;
  void append(DayFile file, std::string_view bytes) override;
  void closeDay() override;

  std::string formOutputDirByMonth(const tm& date) const;  // "brk1_2012_03"
  std::string formOutputFilePrefix(const tm& date) const;  // "brk1_2012_03_07"
  std::string getPrefix() const;                           // "brk1"
  // Where the file of that day lies in `folder`, creating the month directory when missing.
  std::string placeFile(const std::string& folder, const tm& date, DayFile file) const;

 private:
  std::vector<std::ofstream>& streamsOf(DayFile file);

  std::vector<std::string> folders_;
  std::vector<std::ofstream> reports_;  // one per output folder, in folder order
  std::vector<std::ofstream> data_;
};

}  // namespace tolmo

// True when the path exists and is a directory.
bool isDirExist(const std::string& path);
// Creates the directory (mode 0755) with all missing parents. True when the directory exists
// afterwards; false when it, or a parent, cannot be created or the path names a non-directory.
bool makePath(const std::string& path);

#endif  // TOLMO_ENGINE_RUNTIME_DAY_FILES_H_
