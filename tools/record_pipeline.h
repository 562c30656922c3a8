// Hands the records of an archive replay from the thread that reads them to the thread that runs
// the engine's cycle, in blocks, so that reading and calculating overlap on two cores. What the
// reading prints goes with the record it was printed before, and the taking side prints it just
// before that record: the log reads exactly as if one thread had done both.
#ifndef TOLMO_TOOLS_RECORD_PIPELINE_H_
#define TOLMO_TOOLS_RECORD_PIPELINE_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/tolmo_records.h"
#include "tools/archive_replay.h"

namespace tolmo {

class RecordPipeline : public RecordSender {
 public:
  // Blocks of `block_records` records; at most `blocks_ahead` full blocks wait for the taker.
  explicit RecordPipeline(std::size_t block_records = 64, std::size_t blocks_ahead = 4);

  // The reading side (one thread). The stream the reading prints to.
  std::ostream& log() { return log_; }
  // Queues the record after what was printed since the last one; false once the taker stopped.
  bool write_to_mq(const CTolmoInput& record) override;
  // Queues what is left, the text printed after the last record too, and ends the replay.
  void finish();
  // Ends the replay after a failure of the reading; the taker rethrows it.
  void fail(std::exception_ptr error);

  // The taking side (another thread): prints each text to `out` (flushed) and runs each record,
  // in the order they were given, until the reading finishes; rethrows a failure of the
  // reading. When `run` throws, the reading is told to stop and the exception goes on.
  void drain(std::ostream& out, const std::function<void(const CTolmoInput&)>& run);

 private:
  struct Block {
    std::vector<CTolmoInput> records;
    // Text printed before records[at] (at == records.size(): after the last).
    std::vector<std::pair<std::size_t, std::string>> texts;
    bool last = false;
  };

  void takeText();
  void hand(std::unique_ptr<Block> block);
  std::unique_ptr<Block> freshBlock();
  std::unique_ptr<Block> next();
  void giveBack(std::unique_ptr<Block> block);
  void stop();

  const std::size_t block_records_;
  const std::size_t blocks_ahead_;
  std::ostringstream log_;
  std::unique_ptr<Block> filling_;  // the reading side's block

  std::mutex mutex_;
  std::condition_variable handed_;  // a block is waiting, or the taker stopped
  std::condition_variable taken_;   // a block was taken
  std::deque<std::unique_ptr<Block>> full_;
  std::vector<std::unique_ptr<Block>> spare_;  // emptied blocks for reuse
  std::exception_ptr error_;
  bool stopped_ = false;  // the taker gave up
};

}  // namespace tolmo

#endif  // TOLMO_TOOLS_RECORD_PIPELINE_H_
