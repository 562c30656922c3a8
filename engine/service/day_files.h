// The engine's day files on disk: for the open day, one day report "<stem>_TolmoT.tol" and one
// day-data file "<stem>_TolmoT.dat" in every output folder, inside a month directory created on
// demand (mode 0755). Nothing is ever written through a symbolic link, and no file that holds
// data is emptied: it is first kept under the next free numbered name ("....tol.1"). Every
// fault prints one line naming the file and the error; the failed file swallows the rest of its
// day while the other files and folders go on. A month directory that cannot be used sends the
// files to the output folder itself.
#ifndef TOLMO_ENGINE_SERVICE_DAY_FILES_H_
#define TOLMO_ENGINE_SERVICE_DAY_FILES_H_

#include <ctime>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/service/day_sink.h"

namespace tolmo {

class DayFiles : public DaySink {
 public:
  // Lines go to `out`, which must outlive the files.
  DayFiles(std::vector<std::string> folders, std::ostream& out);
  ~DayFiles() override;
  DayFiles(const DayFiles&) = delete;
  DayFiles& operator=(const DayFiles&) = delete;

  void openDay(const tm& date, std::string_view data_head) override;
  void append(DayFile file, std::string_view bytes) override;
  // Writes each file through to the disk, then closes it.
  void closeDay() override;

  std::string formOutputDirByMonth(const tm& date) const;  // "brk1_2012_03"
  std::string formOutputFilePrefix(const tm& date) const;  // "brk1_2012_03_07"
  std::string getPrefix() const;                           // "brk1"

 private:
  struct OpenFile {
    std::string path;
    int fd = -1;  // -1: not open, or failed (nothing more is written this day)
  };

  // The folder the day's files go to: the month directory, or the output folder when the
  // month directory cannot be created, opened, or is a symbolic link. -1 when neither opens.
  int openDayFolder(const std::string& folder, const tm& date, std::string* path);
  void openFile(int dir, const std::string& dir_path, const std::string& name,
                std::string_view head, OpenFile& file);
  // Moves a file that holds data out of the way; false when it must not be replaced.
  bool keepEarlierFile(int dir, const std::string& dir_path, const std::string& name,
                       std::string_view head);
  void write(OpenFile& file, std::string_view bytes);
  void close(OpenFile& file);
  void fail(OpenFile& file, const std::string& what);

  std::vector<std::string> folders_;
  std::ostream& out_;
  std::vector<OpenFile> reports_;  // one per output folder, in folder order
  std::vector<OpenFile> data_;
};

}  // namespace tolmo

// True when the path exists and is a directory.
bool isDirExist(const std::string& path);
// Creates the directory (mode 0755) with all missing parents. True when the directory exists
// afterwards; false when it, or a parent, cannot be created or the path names a non-directory.
bool makePath(const std::string& path);

#endif  // TOLMO_ENGINE_SERVICE_DAY_FILES_H_
