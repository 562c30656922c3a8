// The few file operations the day files and the crash recovery use, behind one small interface:
// the engine runs them on the disk, tests run them in memory, where any operation can fail (a
// full disk) or stop the program dead (a crash). Paths are whole paths ("folder/name"). Every
// failure returns false (or null) and sets errno, so that callers name it with strerror.
//
// Nothing here follows a symbolic link at the last component of a path, and nothing blocks on
// an entry that is not a regular file (a FIFO, a device, a socket): such an entry is refused.
#ifndef TOLMO_ENGINE_SERVICE_FILE_SYSTEM_H_
#define TOLMO_ENGINE_SERVICE_FILE_SYSTEM_H_

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tolmo {

// A file open for writing from its start.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual bool append(std::string_view bytes) = 0;
  // The bytes appended so far reach the disk.
  virtual bool sync() = 0;
  // Closes the file; a close that fails may have lost bytes. Further calls do nothing.
  virtual bool close() = 0;
};

// What stands at a path.
enum class EntryKind { kNone, kRegular, kFolder, kOther };  // kOther: a link, FIFO, device...

struct Entry {
  EntryKind kind = EntryKind::kNone;
  uint64_t size = 0;  // of a regular file
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A new, empty regular file at `path` with the permissions `mode` narrowed by the umask.
  // Whatever stood at the name (a file, a link, a FIFO; not a folder) is removed first, so
  // callers use it for names that are theirs alone: temporary files and the journal.
  virtual std::unique_ptr<WritableFile> create(const std::string& path, mode_t mode) = 0;
  // A new file as create() makes it, for at most `capacity` bytes, reserved on the disk at once
  // so that no append up to that size meets a full disk; an append past it fails with ENOSPC.
  // The disk maps such a file into memory, so that an append is a copy into the page cache,
  // with no system call, and as safe from a crash of the engine as a write; sync() takes the
  // bytes to the disk. Until close() (which cuts the file to the bytes appended) the rest of
  // the file reads as zero bytes. Without a mapping, this is create().
  virtual std::unique_ptr<WritableFile> createReserved(const std::string& path, mode_t mode,
                                                       std::size_t capacity) {
    (void)capacity;
    return create(path, mode);
  }
  // The whole content of the regular file at `path`, if it holds at most `limit` bytes; errno
  // ENOENT when nothing is there, EFBIG when it is larger, EINVAL when it is no regular file.
  virtual bool read(const std::string& path, std::size_t limit, std::string* bytes) = 0;
  // The first `count` bytes of the regular file at `path` (all of it when it is shorter), so
  // that a file's head is checked before the file is read whole. Fails as read does.
  virtual bool readHead(const std::string& path, std::size_t count, std::string* bytes) = 0;
  // Up to `count` bytes of the regular file at `path` from byte `offset` on (fewer at its end,
  // none past it), so that a long file is read a piece at a time. Fails as read does. Without a
  // reading of its own, it is read() of the whole file, cut.
  virtual bool readAt(const std::string& path, uint64_t offset, std::size_t count,
                      std::string* bytes);
  // What stands at `path`, without following a link; false only when the look fails (a
  // missing entry is kNone, not a failure).
  virtual bool look(const std::string& path, Entry* entry) = 0;
  // Renames `from` to `to`, replacing a file at `to`.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // Removes the file (not a folder) at `path`; a missing one is no failure.
  virtual bool remove(const std::string& path) = 0;
  // Creates the folder and any missing parents (mode 0755 narrowed by the umask); true when it
  // exists afterwards as a folder, which is not a symbolic link.
  virtual bool makeFolder(const std::string& path) = 0;
  // The folder's entries (creations, renames, removals) reach the disk.
  virtual bool syncFolder(const std::string& path) = 0;
};

// The disk, through POSIX calls.
FileSystem& diskFileSystem();

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);

// Writes `bytes` as the file at `path`, whole or not at all: a temporary file "<path>.tmp"
// synced to the disk, renamed over `path`, then the folder synced. A failed write removes the
// temporary file. False with errno set on failure.
bool replaceFile(FileSystem& files, const std::string& path, std::string_view bytes, mode_t mode);
// The same, with the content written by `write` into the temporary file (false: it failed).
bool replaceFile(FileSystem& files, const std::string& path, mode_t mode,
                 const std::function<bool(WritableFile&)>& write);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_FILE_SYSTEM_H_
