// Keeps the progress of an archive replay in a small text file, rewritten about once a second,
// for whoever shows it (scripts/replay.sh): the records sent, the archive time of the last one,
// and the bytes of the archive files passed of their total. It stands between the replay and its
// files and record sender, handing everything on, so the replay and what it prints stay as they
// are. A progress file that cannot be written costs the progress only: the replay goes on.
#ifndef TOLMO_TOOLS_REPLAY_PROGRESS_H_
#define TOLMO_TOOLS_REPLAY_PROGRESS_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/runtime/command_line.h"
#include "tools/archive_replay.h"

namespace tolmo {

struct ProgressState {
  long records = 0;         // records sent
  time_t archive_time = 0;  // the time stamp of the last record sent (records > 0)
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_total = 0;
  bool finished = false;  // every archive file has been gone through
};

// The file's text, one "key value" line each:
//   records 86400
//   archive_time 2012-03-07 23:41:10     ("-" before the first record; seconds without offset)
//   bytes_read 123456
//   bytes_total 987654
//   finished 0
std::string formatProgress(const ProgressState& state);

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void write(const std::string& text) = 0;
};

// Replaces the file at `path` whole (a new file renamed over it), so that a reader never sees a
// part. The first failure is told on `err`, once.
class ProgressFile : public ProgressSink {
 public:
  ProgressFile(std::string path, std::string program, std::ostream& err);
  void write(const std::string& text) override;

 private:
  const std::string path_;
  const std::string program_;
  std::ostream& err_;
  bool told_ = false;
};

// The sizes of the files in bytes; a file that cannot be examined counts 0.
std::map<std::string, std::uint64_t> archiveSizes(const std::vector<std::string>& files);

// Takes "--progress FILE" out of the arguments: the file into `path`, the other arguments, in
// order, into `rest` (argv[0] first). False when "--progress" is the last argument.
bool takeProgressOption(int argc, const char* const argv[], std::vector<const char*>& rest,
                        std::string& path);

// The command line of a replay program: "--progress FILE" taken out, then --help, --version and
// unknown options answered (see engine/runtime/command_line.h).
struct ReplayCommandLine {
  std::vector<const char*> args;           // the other arguments, argv[0] first
  std::unique_ptr<ProgressFile> progress;  // the file --progress names, if any
  std::optional<int> status;               // set when the program ends here, with this status
};
ReplayCommandLine readReplayCommandLine(int argc, const char* const argv[],
                                        const ProgramHelp& help, std::ostream& out,
                                        std::ostream& err);

// Seconds of a monotonic clock.
using ProgressClock = std::function<double()>;
double steadySeconds();

// Give it to replayArchiveFiles as both the opener and the sender. It writes at the start, after
// the first record, and then when a second has passed since the last write; it looks at the
// clock only every so many records, that many chosen so that it looks a few dozen times a
// second at most.
class ReplayProgress : public ArchiveOpener, public RecordSender {
 public:
  ReplayProgress(ArchiveOpener& opener, RecordSender& sender,
                 std::map<std::string, std::uint64_t> sizes, ProgressSink& sink,
                 ProgressClock clock = steadySeconds);
  ReplayProgress(const ReplayProgress&) = delete;
  ReplayProgress& operator=(const ReplayProgress&) = delete;

  std::unique_ptr<std::istream> open(const std::string& path, std::string& reason) override;
  bool write_to_mq(const CTolmoInput& record) override;
  // Writes the first state, before the replay starts.
  void start();
  // Writes the final state, once the replay has returned: every file gone through.
  void finish();
  // The records between two looks at the clock (for tests).
  long recordsPerLook() const { return look_every_; }

 private:
  void look();
  void writeAt(double now);
  ProgressState state() const;

  ArchiveOpener& opener_;
  RecordSender& sender_;
  const std::map<std::string, std::uint64_t> sizes_;
  ProgressSink& sink_;
  const ProgressClock clock_;
  std::uint64_t bytes_total_ = 0;
  std::uint64_t bytes_before_ = 0;  // the files before the current one
  std::uint64_t current_size_ = 0;
  // Owned by the replay: looked at only while a record of it is sent (the stream lives as long
  // as its file is replayed), never after finish().
  std::istream* current_ = nullptr;
  long records_ = 0;
  time_t archive_time_ = 0;
  bool finished_ = false;
  long look_every_ = 1;
  long since_look_ = 0;
  double last_look_;
  double last_write_;
};

// replayArchiveFiles, with the progress written to `progress_sink` when there is one: at the
// start, about every second and when every file has been gone through.
bool replayWithProgress(const std::vector<std::string>& files, ArchiveOpener& opener,
                        RecordSender& sender, std::ostream& out, ProgressSink* progress_sink);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_REPLAY_PROGRESS_H_
