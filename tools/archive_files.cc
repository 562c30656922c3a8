#include "tools/archive_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tolmo {

namespace {

constexpr std::size_t kDateLength = 10;  // "YYYY_MM_DD"

// The decimal number starting at `position`, up to the first non-digit (0 when none). At most
// ten characters remain after the date's first position, so the value fits.
long long leadingDigits(const std::string& text, std::size_t position) {
  long long value = 0;
  for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
    value = value * 10 + (text[position] - '0');
  }
  return value;
}

int selectArchive(const dirent* entry) {
  return std::strncmp(entry->d_name, szMask, sizeof szMask - 1) == 0;
}

// Examines one listed entry; true when it is to be replayed: a regular file, or anything else
// but a folder (a FIFO, a device, a socket), which the replay then refuses by name, as input lost.
bool isArchiveFile(const std::string& folder, const std::string& name, std::ostream& out) {
  struct stat info {};
  if (stat((folder + "/" + name).c_str(), &info) != 0) {
    out << "stat failed: " << std::strerror(errno) << std::endl;
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    out << name << " is directory" << std::endl;
    return false;
  }
  if (S_ISREG(info.st_mode)) {
    out << name << " is file" << std::endl;
    return true;
  }
  out << "is anybody" << std::endl;
  return true;
}

}  // namespace

time_t get_DateFromFileName(const std::string& path) {
  if (path.size() < kDateLength) return 0;
  const std::size_t start = path.size() - kDateLength;
  const long long year = leadingDigits(path, start);
  const long long month = leadingDigits(path, start + 5);
  const long long day = leadingDigits(path, start + 8);
  if (month < 1 || month > 12 || year < 1970 || day < 1 || day > 31) return 0;
  if (year - 1900 > INT_MAX) return 0;
  std::tm date{};
  date.tm_year = static_cast<int>(year - 1900);
  date.tm_mon = static_cast<int>(month - 1);
  date.tm_mday = static_cast<int>(day);  // a day past the month's end runs into the next
  const time_t seconds = timegm(&date);
  return seconds == static_cast<time_t>(-1) ? 0 : seconds;
}

std::vector<std::string> GetFileList(const std::string& folder, std::ostream& out) {
  std::vector<std::string> files;
  dirent** entries = nullptr;
  const int count = scandir(folder.c_str(), &entries, selectArchive, alphasort);
  if (count < 0) {
    out << "scandir failed: " << std::strerror(errno) << std::endl;
    return files;
  }
  for (int i = 0; i < count; ++i) {
    const std::string name = entries[i]->d_name;
    if (isArchiveFile(folder, name, out)) files.push_back(folder + "/" + name);
    std::free(entries[i]);
  }
  std::free(entries);
  return files;
}

bool collectArchivePaths(const std::string& path, std::ostream& out,
                         std::vector<std::string>& files) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    out << "Cannot examine " << path << ": " << std::strerror(errno) << std::endl;
    return false;
  }
  files.clear();
  if (S_ISDIR(info.st_mode)) {
    out << "GetFileList start" << std::endl;
    files = GetFileList(path, out);
  } else if (S_ISREG(info.st_mode)) {
    files.push_back(path);
  } else {
    out << path << " no file and no dir. mode = " << static_cast<unsigned>(info.st_mode & S_IFMT)
        << std::endl;
  }
  out << std::endl << std::endl;
  for (const auto& file : files) out << file << std::endl;
  return true;
}

}  // namespace tolmo
