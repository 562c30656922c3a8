// Replays archive files into a record sender, file by file and block by block, printing the
// progress lines. The files and the queue sit behind the two interfaces below, so the replay
// runs in tests on strings. A file that cannot be opened or read, or a failed send, ends that
// file only: the other files are still replayed, and the result tells that input was lost.
#ifndef TOLMO_TOOLS_ARCHIVE_REPLAY_H_
#define TOLMO_TOOLS_ARCHIVE_REPLAY_H_

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/runtime/tolmo_records.h"

namespace tolmo {

class RecordSender {
 public:
  virtual ~RecordSender() = default;
  // Sends one record; false (after printing why) when it could not be sent.
  virtual bool write_to_mq(const CTolmoInput& record) = 0;
};

class ArchiveOpener {
 public:
  virtual ~ArchiveOpener() = default;
  // Opens a file for reading; a file that cannot be opened gives a failed stream and the
  // reason in `reason`. The archive files on disk: tools/archive_file.h.
  virtual std::unique_ptr<std::istream> open(const std::string& path, std::string& reason) = 0;
};

// Replays `files` in order. For each file that opens: "Process file <path>", "lCurDate =  <day
// start>", the records, then "Input file ended prematurely" (or "Failed to write data to mq"
// after a failed send), then the reader's report of skipped lines. Besides:
//   Cannot open archive file <path>: <reason>
//   Cannot read archive file <path> after line <n>: the rest of it is not replayed
//   Archive file <path>: <n> lines but no record, nothing of it is replayed
// True when every file was read to its end, gave a record unless it was empty, and every record
// was sent.
bool replayArchiveFiles(const std::vector<std::string>& files, ArchiveOpener& opener,
                        RecordSender& sender, std::ostream& out);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_ARCHIVE_REPLAY_H_
