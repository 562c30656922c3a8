#include "engine/service/day_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tolmo {
namespace {

const char kUnitPrefix[] = "brk";
constexpr int kUnitNumber = 1;
const char kReportSuffix[] = "_TolmoT.tol";
const char kDataSuffix[] = "_TolmoT.dat";
constexpr mode_t kFileMode = 0666;  // narrowed by the umask, as any new file

std::string errorText(int error) { return std::strerror(error); }

// The whole of a small file, or nothing when it is larger than `limit` or cannot be read.
bool readSmallFile(int dir, const std::string& name, std::size_t limit, std::string* bytes) {
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[64];
  bytes->clear();
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0 && bytes->size() <= limit) {
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return got == 0 && bytes->size() <= limit;
}

}  // namespace

DayFiles::DayFiles(std::vector<std::string> folders, std::ostream& out)
    : folders_(std::move(folders)), out_(out), reports_(folders_.size()), data_(folders_.size()) {}

DayFiles::~DayFiles() { closeDay(); }

void DayFiles::openDay(const tm& date, std::string_view data_head) {
  closeDay();
  const std::string stem = formOutputFilePrefix(date);
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    std::string dir_path;
    const int dir = openDayFolder(folders_[i], date, &dir_path);
    if (dir < 0) continue;
    openFile(dir, dir_path, stem + kReportSuffix, "", reports_[i]);
    openFile(dir, dir_path, stem + kDataSuffix, data_head, data_[i]);
    ::close(dir);
    write(data_[i], data_head);
  }
}

void DayFiles::append(DayFile file, std::string_view bytes) {
  for (OpenFile& open_file : file == DayFile::kReport ? reports_ : data_) write(open_file, bytes);
}

void DayFiles::closeDay() {
  for (auto* files : {&reports_, &data_}) {
    for (OpenFile& file : *files) close(file);
  }
}

std::string DayFiles::formOutputDirByMonth(const tm& date) const {
  char name[64];
  std::snprintf(name, sizeof name, "%s%d_%04d_%02d", kUnitPrefix, kUnitNumber, date.tm_year + 1900,
                date.tm_mon + 1);
  return name;
}

std::string DayFiles::formOutputFilePrefix(const tm& date) const {
  char name[64];
  std::snprintf(name, sizeof name, "%s%d_%04d_%02d_%02d", kUnitPrefix, kUnitNumber,
                date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
  return name;
}

std::string DayFiles::getPrefix() const { return kUnitPrefix + std::to_string(kUnitNumber); }

int DayFiles::openDayFolder(const std::string& folder, const tm& date, std::string* path) {
  const std::string month = folder + "/" + formOutputDirByMonth(date);
  std::string problem;
  struct stat info {};
  if (lstat(month.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    problem = "is a symbolic link";
  } else if (!isDirExist(month) && !makePath(month)) {
    problem = "cannot be created: " + errorText(errno);
  } else {
    // No symbolic link is followed, even one put in place since the test above.
    const int dir = open(month.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
      *path = month;
      return dir;
    }
    problem = "cannot be opened: " + errorText(errno);
  }
  out_ << "Month folder " << month << " " << problem << ", the day files go to " << folder
       << std::endl;
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    const int error = errno;
    out_ << "Output folder " << folder << " cannot be opened: " << errorText(error)
         << ", its day files are not written" << std::endl;
    return -1;
  }
  *path = folder;
  return dir;
}

void DayFiles::openFile(int dir, const std::string& dir_path, const std::string& name,
                        std::string_view head, OpenFile& file) {
  file.path = dir_path + "/" + name;
  file.fd = -1;
  struct stat info {};
  if (fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(info.st_mode)) {
      out_ << "Day file " << file.path << " refused: it is a symbolic link" << std::endl;
      return;
    }
    if (S_ISREG(info.st_mode) && !keepEarlierFile(dir, dir_path, name, head)) return;
  }
  file.fd =
      openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (file.fd < 0) fail(file, "cannot open");
}

bool DayFiles::keepEarlierFile(int dir, const std::string& dir_path, const std::string& name,
                               std::string_view head) {
  std::string bytes;
  // A file with no more than what opening writes anyway (an empty report, a day-data file with
  // just its date) holds nothing to keep.
  if (readSmallFile(dir, name, head.size(), &bytes) && bytes == head) return true;
  for (int n = 1;; ++n) {
    const std::string kept = name + "." + std::to_string(n);
    struct stat info {};
    if (fstatat(dir, kept.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (errno == ENOENT && renameat(dir, name.c_str(), dir, kept.c_str()) == 0) {
      out_ << "Day file " << dir_path << "/" << name << " holds data, kept as " << dir_path << "/"
           << kept << std::endl;
      return true;
    }
    const int error = errno;
    out_ << "Day file " << dir_path << "/" << name << " holds data that cannot be kept ("
         << errorText(error) << "), it is not written" << std::endl;
    return false;
  }
}

void DayFiles::write(OpenFile& file, std::string_view bytes) {
  while (file.fd >= 0 && !bytes.empty()) {
    const ssize_t written = ::write(file.fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(file, "write failed");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void DayFiles::close(OpenFile& file) {
  if (file.fd < 0) return;
  const bool synced = fsync(file.fd) == 0;
  const int sync_error = errno;
  const bool closed = ::close(file.fd) == 0;
  const int error = synced ? errno : sync_error;
  file.fd = -1;
  if (!synced || !closed) {
    out_ << "Day file " << file.path << " close failed: " << errorText(error) << std::endl;
  }
}

void DayFiles::fail(OpenFile& file, const std::string& what) {
  const int error = errno;
  out_ << "Day file " << file.path << " " << what << ": " << errorText(error) << std::endl;
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}

}  // namespace tolmo

namespace {

bool makeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

}  // namespace

bool isDirExist(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makePath(const std::string& path) {
  if (makeDir(path)) return true;
  if (errno == EEXIST) return isDirExist(path);
  if (errno != ENOENT) return false;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || !makePath(path.substr(0, slash))) return false;
  // A path ending in "/" names the parent just created, so an existing directory counts too.
  return makeDir(path) || (errno == EEXIST && isDirExist(path));
}
