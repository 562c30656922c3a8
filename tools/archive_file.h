// Archive files on disk, as the replays open them: read-only (an archive is normally
// write-protected) and without blocking, so that a FIFO or a device among the archive files
// never hangs the replay; anything but a regular file is refused. An open file is read 256 KiB
// at a time; a read error turns the stream bad.
#ifndef TOLMO_TOOLS_ARCHIVE_FILE_H_
#define TOLMO_TOOLS_ARCHIVE_FILE_H_

#include <istream>
#include <memory>
#include <string>

#include "tools/archive_replay.h"

namespace tolmo {

class FileArchiveOpener : public ArchiveOpener {
 public:
  // A file that cannot be opened, or is no regular file ("it is a FIFO, not a regular file"),
  // gives a failed stream and the reason.
  std::unique_ptr<std::istream> open(const std::string& path, std::string& reason) override;
};

}  // namespace tolmo

#endif  // TOLMO_TOOLS_ARCHIVE_FILE_H_
