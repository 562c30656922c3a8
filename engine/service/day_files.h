// The engine's day files: for each day, one day report "<stem>_TolmoT.tol" and one day-data file
// "<stem>_TolmoT.dat" in every output folder, inside a month folder made on demand (or the output
// folder itself when the month folder is a link or cannot be made). A day is kept in memory
// while it is open and written only when it is closed, each file whole through a temporary name
// (see day_file_write.h for what happens to a file already at the day's name). A file that
// cannot be written prints one line and is kept, to be written again whole by retryPending();
// the other files and folders go on. Nothing is written by the destructor: a day not closed is
// the crash recovery's business. Whoever wants to know is told which files each day's closing
// wrote, and their sizes.
#ifndef TOLMO_ENGINE_SERVICE_DAY_FILES_H_
#define TOLMO_ENGINE_SERVICE_DAY_FILES_H_

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/service/day_file_write.h"
#include "engine/service/day_sink.h"
#include "engine/service/file_system.h"
#include "engine/service/zone_file.h"

namespace tolmo {

// A file of a day as its closing wrote it (or found it written with the same bytes).
struct WrittenDayFile {
  std::string path;
  std::size_t bytes;
};

class DayFiles : public DaySink {
 public:
  // At most this many days' files wait to be written again; the oldest day's are given up.
  static constexpr std::size_t kPendingDays = 7;
  // Day files are created with this mode narrowed by the umask; month folders get 0755 so.
  static constexpr mode_t kFileMode = 0644;

  // Lines go to `out`; `out` and `files` must outlive the day files.
  DayFiles(std::vector<std::string> folders, std::ostream& out,
           FileSystem& files = diskFileSystem());
  // Names every file still waiting to be written: it is lost with the engine.
  ~DayFiles() override;
  DayFiles(const DayFiles&) = delete;
  DayFiles& operator=(const DayFiles&) = delete;

  // No file I/O: the day's content starts in memory.
  void openDay(const tm& date, std::string_view data_head) override;
  void append(DayFile file, std::string bytes) override;
  // Writes the open day's two files into every output folder.
  void closeDay() override;
  // The open day's files replace the files at its names that hold other data: an earlier part
  // of the same day, written when an earlier run stopped.
  void goesOnFromWrittenDay() override { goes_on_ = true; }
  // Writes every file that failed again, whole; one line for each that succeeds.
  void retryPending() override;
  // Writes "<stem>_TolmoT.running.dat" and ".running.tol" beside the day's files in every output
  // folder, each whole through a temporary name; closing the day removes them. A failure prints
  // one line when the running day could be written before, and one when it can again.
  void writeRunningDay(const std::vector<std::string>& data,
                       const std::vector<std::string>& report) override;
  // Files waiting to be written again.
  std::size_t pendingCount() const { return pending_.size(); }
  // Called at each closeDay that wrote any file, with the day's date and the files written, in
  // folder order, the report before the day data; a file that failed is not among them.
  using DayClosed = std::function<void(const tm& date, const std::vector<WrittenDayFile>& files)>;
  void setDayClosed(DayClosed closed) { day_closed_ = std::move(closed); }

  // Each day closed writes its line into the zone file of the folder its files went to (see
  // zone_file.h); without a zone, none is written. A failure is named once, and again when a
  // write succeeds.
  void setZone(EngineZone zone) { zone_ = std::move(zone); }

  std::string formOutputDirByMonth(const tm& date) const;  // "brk1_2012_03"
  std::string formOutputFilePrefix(const tm& date) const;  // "brk1_2012_03_07"
  std::string getPrefix() const;                           // "brk1"

 private:
  // One file of a closed day for one output folder.
  struct Unwritten {
    std::size_t folder;  // index into folders_
    std::string month;   // the month folder's name
    std::string name;
    std::string stem;  // the day's, for the bound on pending days
    std::shared_ptr<const DayBytes> bytes;
    std::string empty_day;  // what the file of a day without content holds
    std::string path;       // where the last write went
    int error = 0;          // and why it failed
    bool goes_on = false;   // replaces an earlier part of its day (goesOnFromWrittenDay)
  };

  // The month folder under `folder`, or `folder` itself when it cannot be made (a link, a file
  // in its place, no permission), with a line that says so unless `quiet`; "" with errno set
  // when it cannot be made for now (a full disk): the day's files then wait for a later try.
  std::string dayFolder(const std::string& folder, const std::string& month, bool quiet);
  // Writes the file into `folder`; false when it failed, with the line printed unless `later`.
  bool write(const std::string& folder, Unwritten& file, bool later);
  void givePendingUp();
  void noteZone(const std::string& folder);

  std::vector<std::string> folders_;
  std::ostream& out_;
  FileSystem& files_;
  bool open_ = false;
  bool goes_on_ = false;         // of the open day
  bool running_failed_ = false;  // the last running-day write failed

  void removeRunningFile(const std::string& folder, const std::string& name);
  tm date_{};
  std::string head_;
  DayBytes report_;  // the open day's
  DayBytes data_;
  std::vector<Unwritten> pending_;  // in the order they failed
  DayClosed day_closed_;
  EngineZone zone_;
  bool zone_failed_ = false;
};

}  // namespace tolmo

// True when the path exists and is a directory.
bool isDirExist(const std::string& path);
// Creates the directory (mode 0755) with all missing parents. True when the directory exists
// afterwards; false when it, or a parent, cannot be created or the path names a non-directory.
bool makePath(const std::string& path);

#endif  // TOLMO_ENGINE_SERVICE_DAY_FILES_H_
