// One engine per output folder. Before an engine touches an output folder it creates the folder
// when it is missing and takes an exclusive lock (flock) on the file "tolmo_engine.lock" in it,
// which it holds until it ends; the file then holds the engine's pid, for a second engine to
// name when it is refused. The lock, not the file, says that a folder is in use: the file stays
// after the run. The lock file is never opened through a symbolic link, nor when it is not a
// regular file, and no open blocks.
#ifndef TOLMO_ENGINE_SERVICE_FOLDER_LOCK_H_
#define TOLMO_ENGINE_SERVICE_FOLDER_LOCK_H_

#include <ostream>
#include <string>
#include <vector>

#include "engine/daydata/output_names.h"  // kFolderLockName

namespace tolmo {

class FolderLocks {
 public:
  FolderLocks() = default;
  ~FolderLocks();  // releases every lock held
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

  // Locks every folder. False, after one line naming the folder and why, as soon as one cannot
  // be locked (in use by another engine, given twice, not creatable, a lock file that is no
  // regular file); the locks taken so far are then released.
  bool lockAll(const std::vector<std::string>& folders, std::ostream& out);

 private:
  struct Held {
    std::string folder;
    int fd;
  };

  bool lock(const std::string& folder, std::ostream& out);
  void releaseAll();

  std::vector<Held> held_;
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_FOLDER_LOCK_H_
