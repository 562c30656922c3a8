/*
 * Holds an open day's report and day-data pieces in memory, and on closeDay writes both files into
 * each output folder through writeDayFile. A failed file joins pending_, which retryPending tries
 * again and givePendingUp bounds to kPendingDays days. writeRunningDay writes interim running
 * copies, and a successful day-file write removes the matching one. A closing also notes the day
 * in each reached folder's zone file and passes the written files to day_closed_. makePath and
 * isDirExist create and test directories directly with mkdir and stat.
 */
#include "engine/service/day_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/daydata/output_names.h"
#include "engine/service/zone_file.h"

namespace tolmo {
namespace {

std::string errorText(int error) { return std::strerror(error); }

std::size_t byteCount(const DayBytes& bytes) {
  std::size_t count = 0;
  for (const std::string& piece : bytes) count += piece.size();
  return count;
}

// A fault that goes away by itself (a full disk): the file waits for a later try rather than
// going elsewhere.
bool isPassing(int error) {
  // Any other errno from making the month folder sends the files into the output folder itself
  // rather than waiting.
  return error == ENOSPC || error == EDQUOT || error == EIO || error == ENOMEM || error == EINTR ||
         error == EAGAIN;
}

}  // namespace

DayFiles::DayFiles(std::vector<std::string> folders, std::ostream& out, FileSystem& files)
    : folders_(std::move(folders)), out_(out), files_(files) {}

DayFiles::~DayFiles() {
  // Only names the files; nothing is written here.
  for (const Unwritten& file : pending_) {
    out_ << "Day file " << file.path << " is lost unwritten (" << errorText(file.error)
         << "): the engine ends before it could be written" << std::endl;
  }
}

void DayFiles::openDay(const tm& date, std::string_view data_head) {
  // Opening a day while one is open first closes and writes the earlier day.
  closeDay();
  open_ = true;
  // A new day replaces nothing unless goesOnFromWrittenDay is called after this.
  goes_on_ = false;
  date_ = date;
  head_ = std::string(data_head);
  report_.clear();
  // The data starts with the head, so an empty day's data file is exactly head_, which is the data
  // file's empty_day in closeDay.
  data_ = {head_};
}

void DayFiles::append(DayFile file, std::string bytes) {
  // Pieces appended while no day is open are dropped.
  if (open_) (file == DayFile::kReport ? report_ : data_).push_back(std::move(bytes));
}

void DayFiles::closeDay() {
  if (!open_) return;
  open_ = false;
  // Shared so that the entries for every folder, including pending ones, use one copy of the day's
  // bytes after the day's buffers are gone.
  const auto report = std::make_shared<const DayBytes>(std::move(report_));
  const auto data = std::make_shared<const DayBytes>(std::move(data_));
  report_.clear();
  data_.clear();
  const std::string month = formOutputDirByMonth(date_);
  const std::string stem = formOutputFilePrefix(date_);
  std::vector<WrittenDayFile> written;
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    const std::string folder = dayFolder(folders_[i], month, false);
    // Each entry is taken by value, so the write and the pending list change a copy. The report's
    // empty day is "" and the data's is head_.
    for (Unwritten file : {Unwritten{i, month, dayFileName(stem, DayFileKind::kReport), stem,
                                     report, "", "", 0, goes_on_},
                           Unwritten{i, month, dayFileName(stem, DayFileKind::kData), stem, data,
                                     head_, "", 0, goes_on_}}) {
      // An empty folder means a passing fault, and errno still holds it from dayFolder. The path
      // is built only for the line and the pending entry.
      if (folder.empty()) {
        file.error = errno;
        file.path = folders_[i] + "/" + month + "/" + file.name;
        out_ << "Day file " << file.path << " cannot be written: " << errorText(file.error)
             << "; it is tried again later" << std::endl;
        pending_.push_back(std::move(file));
      } else if (!write(folder, file, false)) {
        pending_.push_back(std::move(file));
      } else {
        // The path is where the write went, which may be a numbered name.
        written.push_back({file.path, byteCount(*file.bytes)});
      }
    }
    // The zone is noted for every folder that could be reached, even if its files failed.
    if (!folder.empty()) noteZone(folder);
  }
  givePendingUp();
  // The callback is not called when no file of the day was written.
  if (day_closed_ && !written.empty()) day_closed_(date_, written);
}

void DayFiles::writeRunningDay(const std::vector<std::string>& data,
                               const std::vector<std::string>& report) {
  if (!open_) return;
  const std::string month = formOutputDirByMonth(date_);
  const std::string stem = formOutputFilePrefix(date_);
  bool failed = false;
  for (const std::string& output : folders_) {
    // Quiet, so the interval writes print no month-folder line each time.
    const std::string folder = dayFolder(output, month, true);
    for (const auto& file : {std::make_pair(DayFileKind::kData, &data),
                             std::make_pair(DayFileKind::kReport, &report)}) {
      const std::string path = (folder.empty() ? output + "/" + month : folder) + "/" +
                               dayFileName(stem, file.first, true);
      // head_ is put before the data pieces, as in the day-data file; the report gets none.
      const bool head = file.second == &data;
      const bool written =
          !folder.empty() && replaceFile(files_, path, kFileMode, [&](WritableFile& out) {
            if (head && !out.append(head_)) return false;
            for (const std::string& piece : *file.second) {
              if (!out.append(piece)) return false;
            }
            return true;
          });
      // Only the first failure of a run of failing calls prints, which keeps one line per outage.
      if (!written && !failed && !running_failed_) {
        out_ << "Running day file " << path << " cannot be written: " << errorText(errno)
             << "; it is tried again at the next interval" << std::endl;
      }
      failed = failed || !written;
    }
  }
  if (running_failed_ && !failed) {
    out_ << "Running day files of " << stem << " written again" << std::endl;
  }
  running_failed_ = failed;
}

void DayFiles::retryPending() {
  std::vector<Unwritten> still;
  for (Unwritten& file : pending_) {
    const std::string folder = dayFolder(folders_[file.folder], file.month, true);
    // later is true, so a failed retry prints no line; the entry keeps its new error and path.
    if (!folder.empty() && write(folder, file, true)) {
      out_ << "Day file " << file.path << " written on a later try" << std::endl;
    } else {
      still.push_back(std::move(file));
    }
  }
  pending_ = std::move(still);
}

std::string DayFiles::formOutputDirByMonth(const tm& date) const { return monthFolderName(date); }

std::string DayFiles::formOutputFilePrefix(const tm& date) const { return dayStem(date); }

std::string DayFiles::getPrefix() const { return kUnitStem; }

std::string DayFiles::dayFolder(const std::string& folder, const std::string& month, bool quiet) {
  const std::string path = folder + "/" + month;
  if (files_.makeFolder(path)) return path;
  // The caller relies on errno staying set here, as closeDay reads it for the line.
  if (isPassing(errno)) return "";
  if (!quiet) {
    // errno is saved before the stream output, which may change it.
    const int error = errno;
    out_ << "Month folder " << path
         << (error == ELOOP ? " is a symbolic link" : " cannot be created: " + errorText(error))
         << ", the day files go to " << folder << std::endl;
  }
  return folder;
}

void DayFiles::noteZone(const std::string& folder) {
  if (zone_.zone == nullptr) return;
  const std::string path = folder + "/" + kZoneFileName;
  // A failure prints once and stays quiet until a write succeeds again, which prints one line.
  if (recordZone(files_, folder, date_, zone_)) {
    if (zone_failed_) out_ << "Zone file " << path << " written on a later try" << std::endl;
    zone_failed_ = false;
  } else if (!zone_failed_) {
    zone_failed_ = true;
    out_ << "Zone file " << path << " cannot be written: " << errorText(errno) << std::endl;
  }
}

// The running-day file that stood for a day file goes once the day file is written.
void DayFiles::removeRunningFile(const std::string& folder, const std::string& name) {
  files_.remove(folder + "/" + runningName(name));
}

bool DayFiles::write(const std::string& folder, Unwritten& file, bool later) {
  const DayFileWrite written = writeDayFile(files_, folder + "/" + file.name, *file.bytes,
                                            file.empty_day, kFileMode, file.goes_on);
  file.path = written.path;
  // The running copy goes only after the day file is in place.
  if (written.ok) removeRunningFile(folder, file.name);
  if (!written.ok) {
    file.error = written.error;
    if (!later) {
      out_ << "Day file " << file.path << " cannot be written: " << errorText(file.error)
           << "; it is tried again later" << std::endl;
    }
    return false;
  }
  // A line is printed only when a numbered name was newly written; finding a copy with the same
  // bytes is silent.
  if (written.path != folder + "/" + file.name && !written.unchanged) {
    out_ << "Day file " << folder << "/" << file.name
         << (written.found == FoundAtName::kOtherData ? " holds other data"
                                                      : " is not a regular file")
         << " and is kept, this day's file is written as " << written.path << std::endl;
  }
  return true;
}

// The pending files of the oldest days go while more than kPendingDays days wait.
void DayFiles::givePendingUp() {
  // pending_ is in failure order, so the stems come out in order of first failure. With nine days
  // waiting and kPendingDays at 7, the first two are given up.
  std::vector<std::string> days;
  for (const Unwritten& file : pending_) {
    if (std::find(days.begin(), days.end(), file.stem) == days.end()) days.push_back(file.stem);
  }
  if (days.size() <= kPendingDays) return;
  days.resize(days.size() - kPendingDays);  // the oldest, to be given up
  std::vector<Unwritten> kept;
  for (Unwritten& file : pending_) {
    if (std::find(days.begin(), days.end(), file.stem) == days.end()) {
      kept.push_back(std::move(file));
      continue;
    }
    out_ << "Day file " << file.path << " is given up unwritten (" << errorText(file.error)
         << "): at most " << kPendingDays << " days wait to be written again" << std::endl;
  }
  pending_ = std::move(kept);
}

}  // namespace tolmo

namespace {

// mode 0755 is narrowed by the umask.
bool makeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

}  // namespace

bool isDirExist(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makePath(const std::string& path) {
  if (makeDir(path)) return true;
  // An existing entry counts only if it is a directory.
  if (errno == EEXIST) return isDirExist(path);
  if (errno != ENOENT) return false;
  const std::size_t slash = path.rfind('/');
  // With no slash there is no parent to make. Otherwise the parents are made first; for "/a/b/c"
  // with only "/a" present, "/a/b" is made and then "c".
  if (slash == std::string::npos || !makePath(path.substr(0, slash))) return false;
  // A path ending in "/" names the parent just created, so an existing directory counts too.
  return makeDir(path) || (errno == EEXIST && isDirExist(path));
}
