#include "engine/service/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/daydata/output_names.h"

namespace tolmo {
namespace {

// Keeps errno across a call that may change it.
class KeepErrno {
 public:
  KeepErrno() : error_(errno) {}
  ~KeepErrno() { errno = error_; }
  KeepErrno(const KeepErrno&) = delete;
  KeepErrno& operator=(const KeepErrno&) = delete;

 private:
  int error_;
};

class DiskFile : public WritableFile {
 public:
  explicit DiskFile(int fd) : fd_(fd) {}
  ~DiskFile() override {
    KeepErrno keep;
    close();
  }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  bool append(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return false;
      if (written == 0) {
        errno = ENOSPC;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }
  bool sync() override { return fdatasync(fd_) == 0; }
  bool close() override {
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Opens a regular file for reading without blocking on anything else; -1 with errno set.
int openRegular(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) errno = EINVAL;  // a symbolic link
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;  // set after the close, which would otherwise keep its own
    return -1;
  }
  return fd;
}

class Disk : public FileSystem {
 public:
  std::unique_ptr<WritableFile> create(const std::string& path, mode_t mode) override {
    if (!remove(path)) return nullptr;
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return nullptr;
    return std::make_unique<DiskFile>(fd);
  }

  bool read(const std::string& path, std::size_t limit, std::string* bytes) override {
    const int fd = openRegular(path);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_size) > limit) {
      ::close(fd);
      errno = EFBIG;
      return false;
    }
    bytes->clear();
    bytes->reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
      if (got <= 0) continue;
      if (bytes->size() + static_cast<std::size_t>(got) > limit) {  // it grew meanwhile
        errno = EFBIG;
        got = -1;
        break;
      }
      bytes->append(buffer, static_cast<std::size_t>(got));
    }
    KeepErrno keep;
    ::close(fd);
    return got == 0;
  }

  bool readHead(const std::string& path, std::size_t count, std::string* bytes) override {
    const int fd = openRegular(path);
    if (fd < 0) return false;
    bytes->assign(count, '\0');
    std::size_t got = 0;
    ssize_t n = 0;
    while (got < count &&
           ((n = ::read(fd, &(*bytes)[got], count - got)) > 0 || (n < 0 && errno == EINTR))) {
      if (n > 0) got += static_cast<std::size_t>(n);
    }
    KeepErrno keep;
    ::close(fd);
    bytes->resize(got);
    return n >= 0;
  }

  bool look(const std::string& path, Entry* entry) override {
    struct stat info {};
    *entry = Entry{};
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
    if (S_ISREG(info.st_mode)) {
      entry->kind = EntryKind::kRegular;
      entry->size = static_cast<uint64_t>(info.st_size);
    } else {
      entry->kind = S_ISDIR(info.st_mode) ? EntryKind::kFolder : EntryKind::kOther;
    }
    return true;
  }

  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool remove(const std::string& path) override {
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    return false;
  }

  bool makeFolder(const std::string& path) override {
    if (mkdir(path.c_str(), 0755) == 0) return true;
    if (errno == ENOENT) {
      const std::size_t slash = path.find_last_not_of('/', path.rfind('/'));
      if (path.rfind('/') != std::string::npos && slash != std::string::npos &&
          makeFolder(path.substr(0, slash + 1)) && mkdir(path.c_str(), 0755) == 0) {
        return true;
      }
    }
    if (errno != EEXIST) return false;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) return true;
    errno = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
    return false;
  }

  bool syncFolder(const std::string& path) override {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    KeepErrno keep;
    ::close(fd);
    return synced;
  }
};

}  // namespace

FileSystem& diskFileSystem() {
  static Disk disk;
  return disk;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool replaceFile(FileSystem& files, const std::string& path, std::string_view bytes, mode_t mode) {
  return replaceFile(files, path, mode, [bytes](WritableFile& file) { return file.append(bytes); });
}

bool replaceFile(FileSystem& files, const std::string& path, mode_t mode,
                 const std::function<bool(WritableFile&)>& write) {
  const std::string temporary = path + kTemporarySuffix;
  std::unique_ptr<WritableFile> file = files.create(temporary, mode);
  if (!file) return false;
  const bool written = write(*file) && file->sync() && file->close();
  if (written && files.rename(temporary, path) && files.syncFolder(folderOf(path))) return true;
  KeepErrno keep;
  file.reset();
  files.remove(temporary);
  return false;
}

}  // namespace tolmo
