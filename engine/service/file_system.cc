/*
 * Puts the FileSystem interface on the disk through POSIX calls. Disk opens every path without
 * following a final link, without blocking and closed on exec. Writes go through one of two
 * WritableFile kinds: DiskFile, which loops over write(), and MappedFile, which copies into a
 * shared mapping reserved ahead. Every read opens through openRegular, so only a regular file is
 * read. replaceFile creates a temporary file, writes, syncs and closes it, renames it over the
 * target and syncs the folder, and KeepErrno keeps the first failure's errno across the cleanup
 * closes.
 */
#include "engine/service/file_system.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// Owns the descriptor from create(); close() sets fd_ to -1 before closing, so a second close, or
// the one in the destructor, returns true and does nothing.
class DiskFile : public WritableFile {
 public:
  explicit DiskFile(int fd) : fd_(fd) {}
  ~DiskFile() override {
    KeepErrno keep;
    close();
  }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // write() may take only part of the buffer: 10 bytes written as 4 drop 4 from the view and loop
  // for the other 6. EINTR retries, and a zero return is reported as ENOSPC so the loop cannot
  // spin.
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

// A file of a fixed capacity, reserved on the disk and mapped into memory: appends are copies.
class MappedFile : public WritableFile {
 public:
  MappedFile(int fd, char* map, std::size_t capacity) : fd_(fd), map_(map), capacity_(capacity) {}
  ~MappedFile() override {
    KeepErrno keep;
    close();
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool append(std::string_view bytes) override {
    if (map_ == nullptr) {
      errno = EBADF;
      return false;
    }
    // This check keeps used_ at most capacity_, so the subtraction cannot wrap: with capacity 4096
    // and 4000 used, 100 bytes fail with ENOSPC and nothing is copied.
    if (bytes.size() > capacity_ - used_) {
      errno = ENOSPC;
      return false;
    }
    std::memcpy(map_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
  }
  // Once on the disk, the pages before the last one written leave the engine's memory: they
  // stay in the file, and a long journal does not grow the engine.
  bool sync() override {
    if (map_ == nullptr) {
      errno = EBADF;
      return false;
    }
    if (msync(map_ + released_, used_ - released_, MS_SYNC) != 0) return false;
    // released_ is a multiple of the page size and map_ comes from mmap, so map_ + released_ stays
    // page-aligned, as msync and madvise need.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds down to whole pages: with 4096-byte pages and 10000 bytes used, whole is 8192. The
    // part-filled last page stays mapped for the next appends, and a failed madvise only leaves
    // released_ where it was.
    const std::size_t whole = used_ / page * page;
    if (whole > released_ && madvise(map_ + released_, whole - released_, MADV_DONTNEED) == 0) {
      released_ = whole;
    }
    return true;
  }
  bool close() override {
    if (map_ == nullptr) return true;
    // Each step runs even when one before it failed; ftruncate cuts the reserved tail down to the
    // bytes appended, and map_ set to null makes a later close return true at once.
    bool closed = munmap(map_, capacity_) == 0;
    map_ = nullptr;
    closed = ftruncate(fd_, static_cast<off_t>(used_)) == 0 && closed;
    return ::close(fd_) == 0 && closed;
  }

 private:
  int fd_;
  char* map_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::size_t released_ = 0;  // page-aligned: the bytes before it are synced and unmapped
};

// Opens a regular file for reading without blocking on anything else; -1 with errno set.
int openRegular(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the ELOOP that O_NOFOLLOW gives
  // for a link becomes EINVAL, the same error as any other entry that is not a regular file.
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
    // remove() clears the name first; O_EXCL then fails with EEXIST if anything reappears there
    // before the open.
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return nullptr;
    return std::make_unique<DiskFile>(fd);
  }

  std::unique_ptr<WritableFile> createReserved(const std::string& path, mode_t mode,
                                               std::size_t capacity) override {
    if (!remove(path)) return nullptr;
    const int fd =
        open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return nullptr;
    // Reserved first: a page of a mapping that the disk cannot hold would stop the engine.
    const int reserved = posix_fallocate(fd, 0, static_cast<off_t>(capacity));
    void* map = reserved == 0 ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                              : MAP_FAILED;
    if (map == MAP_FAILED) {
      const int error = reserved != 0 ? reserved : errno;
      ::close(fd);
      unlink(path.c_str());
      errno = error;
      return nullptr;
    }
    return std::make_unique<MappedFile>(fd, static_cast<char*>(map), capacity);
  }

  bool read(const std::string& path, std::size_t limit, std::string* bytes) override {
    const int fd = openRegular(path);
    if (fd < 0) return false;
    struct stat info {};
    // A limit of std::string::npos (as FileSystem::readAt passes) accepts any size; the size is
    // checked before any byte is read.
    if (fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_size) > limit) {
      ::close(fd);
      errno = EFBIG;
      return false;
    }
    bytes->clear();
    bytes->reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    ssize_t got = 0;
    // The loop ends on 0 (end of file, the only success) or on an error other than EINTR; the
    // EINTR turn appends nothing.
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
    // Reads straight into the string, then shrinks it to the bytes got: a shorter file ends at 0
    // and still returns true. A count of 0 skips the loop and returns an empty string.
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

  bool readAt(const std::string& path, uint64_t offset, std::size_t count,
              std::string* bytes) override {
    const int fd = openRegular(path);
    if (fd < 0) return false;
    bytes->assign(count, '\0');
    std::size_t got = 0;
    ssize_t n = 0;
    // pread at offset + got keeps no file position; an offset past the end reads 0 bytes and gives
    // an empty string with true.
    while (got < count &&
           ((n = pread(fd, &(*bytes)[got], count - got, static_cast<off_t>(offset + got))) > 0 ||
            (n < 0 && errno == EINTR))) {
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
    // The entry is reset before lstat, so a missing path returns true with kNone; lstat reports a
    // link itself as kOther.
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
      // Finds the parent by skipping the run of slashes before the last name: "a/b//c" gives index
      // 2 and parent "a/b". For "/c" nothing is left before the slash and the parent is not made.
      const std::size_t slash = path.find_last_not_of('/', path.rfind('/'));
      if (path.rfind('/') != std::string::npos && slash != std::string::npos &&
          makeFolder(path.substr(0, slash + 1)) && mkdir(path.c_str(), 0755) == 0) {
        return true;
      }
    }
    // An EEXIST, from the first mkdir or the one after the parents, passes only when lstat then
    // finds a folder; a link there fails with ELOOP.
    if (errno != EEXIST) return false;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) return true;
    errno = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
    return false;
  }

  bool syncFolder(const std::string& path) override {
    // fsync on the folder's own descriptor takes its entries (creations, renames, removals) to the
    // disk.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    KeepErrno keep;
    ::close(fd);
    return synced;
  }
};

}  // namespace

bool FileSystem::readAt(const std::string& path, uint64_t offset, std::size_t count,
                        std::string* bytes) {
  // Reads the whole file with no limit, then cuts it; substr shortens the count at the file's end.
  if (!read(path, std::string::npos, bytes)) return false;
  *bytes = offset < bytes->size() ? bytes->substr(static_cast<std::size_t>(offset), count) : "";
  return true;
}

FileSystem& diskFileSystem() {
  // A function-local static: one Disk, made on the first call and shared by every caller.
  static Disk disk;
  return disk;
}

std::string folderOf(const std::string& path) {
  // "a/b" gives "a", "/b" gives "/", "b" gives ".".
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
  // Short-circuits in order: sync only after a full write, close only after a sync, and the rename
  // only after a close, so the name `path` only ever points at complete content.
  const bool written = write(*file) && file->sync() && file->close();
  if (written && files.rename(temporary, path) && files.syncFolder(folderOf(path))) return true;
  // KeepErrno keeps the errno of the step that failed. reset() closes a file still open, and if
  // the rename had succeeded before the folder sync failed, remove() finds nothing under the
  // temporary name and returns true.
  KeepErrno keep;
  file.reset();
  files.remove(temporary);
  return false;
}

}  // namespace tolmo
