// Stand-ins for the archive files and the input queue of a replay: files as strings (some that
// cannot be opened, some whose reading fails part-way), and a queue that keeps what it is sent
// and fails chosen sends.
#ifndef TOLMO_TESTS_TOOLS_REPLAY_FAKES_H_
#define TOLMO_TESTS_TOOLS_REPLAY_FAKES_H_

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/tolmo_records.h"
#include "tools/archive_replay.h"
#include "tools/input_queue_writer.h"

namespace tolmo {

class StringArchives : public ArchiveOpener {
 public:
  std::map<std::string, std::string> files;
  // Files that exist but cannot be opened, with the reason given.
  std::map<std::string, std::string> refused;
  // Files whose reading fails with a read error after the text given.
  std::map<std::string, std::string> failing;
  std::vector<std::string> opened;

  // A file in none of the lists cannot be opened: "No such file or directory".
  std::unique_ptr<std::istream> open(const std::string& path, std::string& reason) override;
};

class RecordList : public InputQueue {
 public:
  std::vector<CTolmoInput> records;
  std::vector<int> failing;  // the numbers (from 0) of the sends that fail
  int sends = 0;
  bool opens = true;  // what open() gives
  bool open_now = false;
  bool removed = false;

  bool open() override;
  bool write_to_mq(const CTolmoInput& record) override;
  void closeAndRemove() override;
};

// A block of all 78 data lines, channel i with the value base + i, except `skip` (if any).
std::string fullBlock(const std::string& header, int base, int skip = -1);

}  // namespace tolmo

#endif  // TOLMO_TESTS_TOOLS_REPLAY_FAKES_H_
