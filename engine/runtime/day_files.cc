/*
 * Writes each day's report and data files into every output folder, named from a fixed unit prefix
 * and the date. openDay closes the previous day, then opens both files in each folder truncated;
 * append sends the same bytes to every open stream of one kind; closeDay closes them all. makePath
 * builds missing directories from the top down.
 */
#include "engine/runtime/day_files.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>

namespace tolmo {
namespace {

const char kUnitPrefix[] = "brk";
constexpr int kUnitNumber = 1;
const char kReportSuffix[] = "_TolmoT.tol";
const char kDataSuffix[] = "_TolmoT.dat";

}  // namespace

// folders_ is declared first, so it is filled before the two vectors are sized from it, and index
// i of each vector belongs to folder i.
DayFiles::DayFiles(std::vector<std::string> folders)
    : folders_(std::move(folders)), reports_(folders_.size()), data_(folders_.size()) {}

void DayFiles::openDay(const tm& date) {
  closeDay();
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    // A file of the same name is started empty; a failed open is left as it is and swallows
    // every write.
    reports_[i].open(placeFile(folders_[i], date, DayFile::kReport),
                     std::ios::out | std::ios::trunc);
    data_[i].open(placeFile(folders_[i], date, DayFile::kData),
                  std::ios::out | std::ios::trunc | std::ios::binary);
  }
}

void DayFiles::append(DayFile file, std::string_view bytes) {
  for (std::ofstream& stream : streamsOf(file)) {
    if (!stream.is_open()) continue;
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing each block keeps the files up to date even when closeDay is never reached.
    stream.flush();
  }
}

void DayFiles::closeDay() {
  for (auto* streams : {&reports_, &data_}) {
    for (std::ofstream& stream : *streams) {
      if (stream.is_open()) stream.close();
      stream.clear();  // a failed close is forgotten: the stream starts the next day afresh
    }
  }
}

std::string DayFiles::formOutputDirByMonth(const tm& date) const {
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the shifts; the fields are zero-padded to
  // fixed widths.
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

std::string DayFiles::placeFile(const std::string& folder, const tm& date, DayFile file) const {
  std::string dir = folder + "/" + formOutputDirByMonth(date);
  if (!isDirExist(dir) && !makePath(dir)) dir = folder;
  return dir + "/" + formOutputFilePrefix(date) +
         (file == DayFile::kReport ? kReportSuffix : kDataSuffix);
}

std::vector<std::ofstream>& DayFiles::streamsOf(DayFile file) {
  return file == DayFile::kReport ? reports_ : data_;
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
  // mkdir reports EEXIST for an existing file too, so the path counts only when it is a directory.
  if (errno == EEXIST) return isDirExist(path);
  if (errno != ENOENT) return false;
  const std::size_t slash = path.rfind('/');
  // The parent is everything before the last slash; a path with no slash has no parent to make.
  if (slash == std::string::npos || !makePath(path.substr(0, slash))) return false;
  // A path ending in "/" names the parent just created, so an existing directory counts too.
  return makeDir(path) || (errno == EEXIST && isDirExist(path));
}
