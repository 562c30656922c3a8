// A file system in memory for tests of what the day files and the crash recovery write: folders,
// regular files, and "other" entries planted to stand for a FIFO or a symbolic link. It numbers
// the mutating operations (create, append, sync, close, rename, remove, makeFolder, syncFolder)
// from 1 and fails the ones it is told to with ENOSPC (a full disk), or "crashes" at one: that
// operation throws test::Crash, and every later operation fails with EIO until restart(). The
// files keep what was written before the crash (a process killed, not a power loss).
#ifndef TOLMO_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define TOLMO_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/service/file_system.h"

namespace tolmo {
namespace test {

// Thrown by the operation at which a MemoryFileSystem crashes.
class Crash : public std::runtime_error {
 public:
  explicit Crash(int operation);
  int operation() const { return operation_; }

 private:
  int operation_;
};

class MemoryFileSystem : public FileSystem {
 public:
  enum class Other { kFifo, kLink };  // a link here points nowhere and is never followed

  MemoryFileSystem() = default;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // Paths are "a/b" (under ".") or "/a/b"; repeated and trailing slashes do not count. A file
  // still open when its name is removed or renamed keeps its bytes, as on a disk.
  std::unique_ptr<WritableFile> create(const std::string& path, mode_t mode) override;
  bool read(const std::string& path, std::size_t limit, std::string* bytes) override;
  bool readHead(const std::string& path, std::size_t count, std::string* bytes) override;
  bool look(const std::string& path, Entry* entry) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool makeFolder(const std::string& path) override;
  bool syncFolder(const std::string& path) override;

  // Faults, by operation number. Write-like operations are the ones a full disk refuses:
  // create, append, sync, rename and makeFolder.
  int operations() const { return operations_; }
  void failOperation(int operation);   // that operation fails with ENOSPC, whatever it is
  void fillDisk(int first, int last);  // every write-like operation in [first, last] fails
  void crashAt(int operation);         // an append crashing there writes half its bytes
  bool crashed() const { return crashed_; }
  // How many operations failed with ENOSPC so far.
  int failures() const { return failures_; }
  // A new process: operations work again (the counting goes on); files opened before it are
  // closed for good.
  void restart();

  // For tests; never counted, never failing. Planting makes the missing parent folders.
  void plantFile(const std::string& path, const std::string& bytes);
  void plantFolder(const std::string& path);
  void plantOther(const std::string& path, Other other);
  // The regular files below `folder`, as paths relative to it, sorted.
  std::vector<std::string> files(const std::string& folder = ".") const;
  // The bytes of a regular file; throws std::out_of_range for anything else.
  std::string file(const std::string& path) const;
  EntryKind kind(const std::string& path) const;

 private:
  class File;
  struct Node {
    EntryKind kind = EntryKind::kNone;
    Other other = Other::kFifo;
    std::shared_ptr<std::string> bytes;  // of a regular file, shared with its open files
  };

  // Counts a mutating operation and applies its fault; false with errno set when it fails.
  bool operation(bool write_like);
  // Whether the next operation is the crash point.
  bool crashesNext() const { return !crashed_ && operations_ + 1 == crash_at_; }
  // EIO once crashed.
  bool alive() const;
  // The node at a normalised path, null when there is none.
  const Node* node(const std::string& path) const;
  // Whether every folder above `path` exists; errno ENOENT or ENOTDIR when not.
  bool reachable(const std::string& path) const;
  void plant(const std::string& path, Node node);

  std::map<std::string, Node> nodes_;  // by normalised path; "." and "/" are always folders
  int operations_ = 0;
  int fail_at_ = 0;
  int full_first_ = 0;
  int full_last_ = -1;
  int crash_at_ = 0;
  int failures_ = 0;
  bool crashed_ = false;
  int generation_ = 0;  // of the process; files of an earlier one are dead
};

}  // namespace test
}  // namespace tolmo

#endif  // TOLMO_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
