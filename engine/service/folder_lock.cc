#include "engine/service/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/file_kind.h"
#include "engine/service/day_files.h"

namespace tolmo {
namespace {

constexpr mode_t kLockFileMode = 0600;
constexpr int kLockFileFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

void refuse(std::ostream& out, const std::string& folder, const std::string& why) {
  out << "Output folder " << folder << " " << why << ", this engine does not start" << std::endl;
}

std::string errorText() { return std::strerror(errno); }

// An existing folder, or one created with its missing parents; false after the line.
bool makeFolder(const std::string& folder, std::ostream& out) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    refuse(out, folder, std::string("is ") + fileKindName(info.st_mode) + ", not a folder");
    return false;
  }
  if (makePath(folder)) return true;
  refuse(out, folder, "cannot be created: " + errorText());
  return false;
}

void refuseLockFileKind(std::ostream& out, const std::string& folder, const std::string& path,
                        mode_t mode) {
  refuse(out, folder,
         "cannot be locked: " + path + " is " + fileKindName(mode) + ", not a regular file");
}

// The folder's lock file, opened (created when missing) for reading and writing; -1 after the
// line. A FIFO or device is never opened: the type is looked at before opening, and again on
// the open file, which may have been put in place in between (the open does not block).
int openLockFile(const std::string& folder, std::ostream& out) {
  const std::string path = folder + "/" + kFolderLockName;
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    refuseLockFileKind(out, folder, path, info.st_mode);
    return -1;
  }
  const int fd = open(path.c_str(), kLockFileFlags, kLockFileMode);
  if (fd < 0 || fstat(fd, &info) != 0) {
    refuse(out, folder, "cannot be locked: " + path + ": " + errorText());
    if (fd >= 0) close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    refuseLockFileKind(out, folder, path, info.st_mode);
    close(fd);
    return -1;
  }
  return fd;
}

// The pid the holder wrote into the lock file, or 0 when it holds none (yet).
long holderPid(int fd) {
  char text[24] = {};
  if (pread(fd, text, sizeof text - 1, 0) <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return end != text && (*end == '\n' || *end == '\0') && pid > 0 ? pid : 0;
}

void refuseInUse(std::ostream& out, const std::string& folder, int fd) {
  const long pid = holderPid(fd);
  refuse(out, folder,
         pid > 0 ? "is in use by the engine with pid " + std::to_string(pid)
                 : std::string("is in use by another engine"));
}

// Replaces the lock file's content by "<pid>\n". A failure is named and changes nothing else:
// the lock is what keeps a second engine out.
void writePid(int fd, const std::string& folder, std::ostream& out) {
  const std::string text = std::to_string(getpid()) + "\n";
  ssize_t written = -1;
  if (ftruncate(fd, 0) == 0) written = pwrite(fd, text.data(), text.size(), 0);
  if (written == static_cast<ssize_t>(text.size())) return;
  if (written >= 0) errno = ENOSPC;
  out << "Output folder " << folder << ": the engine's pid cannot be written into its lock file "
      << kFolderLockName << ": " << errorText() << std::endl;
}

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// True when `held` is the lock file of `folder`, under whatever name the folder is given.
bool isLockFileOf(int held, const std::string& folder) {
  struct stat held_info {};
  struct stat info {};
  return fstat(held, &held_info) == 0 &&
         stat((folder + "/" + kFolderLockName).c_str(), &info) == 0 &&
         held_info.st_dev == info.st_dev && held_info.st_ino == info.st_ino;
}

// Takes the lock of one folder: the descriptor that holds it, or -1 after the line.
int lockFolder(const std::string& folder, std::ostream& out) {
  if (!makeFolder(folder, out)) return -1;
  const int fd = openLockFile(folder, out);
  if (fd < 0) return -1;
  int locked;
  while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked == 0) return fd;
  if (errno == EWOULDBLOCK) {
    refuseInUse(out, folder, fd);
  } else {
    refuse(out, folder, "cannot be locked: " + folder + "/" + kFolderLockName + ": " + errorText());
  }
  close(fd);
  return -1;
}

}  // namespace

FolderLocks::~FolderLocks() { releaseAll(); }

bool FolderLocks::lockAll(const std::vector<std::string>& folders, std::ostream& out) {
  // The folders that exist come first, so that an engine refused for a folder in use has
  // created none; each pid is written once every lock is held.
  std::vector<const std::string*> order;
  for (const bool existing : {true, false}) {
    for (const std::string& folder : folders) {
      if (exists(folder) == existing) order.push_back(&folder);
    }
  }
  for (const std::string* folder : order) {
    if (!lock(*folder, out)) {
      releaseAll();
      return false;
    }
  }
  for (const Held& held : held_) writePid(held.fd, held.folder, out);
  return true;
}

bool FolderLocks::lock(const std::string& folder, std::ostream& out) {
  // A folder given twice would find its own lock taken: say what it is.
  for (const Held& held : held_) {
    if (isLockFileOf(held.fd, folder)) {
      refuse(out, folder, "is the folder " + held.folder + " given again");
      return false;
    }
  }
  const int fd = lockFolder(folder, out);
  if (fd >= 0) held_.push_back({folder, fd});
  return fd >= 0;
}

void FolderLocks::releaseAll() {
  for (const Held& held : held_) close(held.fd);
  held_.clear();
}

}  // namespace tolmo
