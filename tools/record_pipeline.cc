/*
 * Moves records from a reading thread to a taking thread in blocks, under one mutex with two
 * condition variables. The reader fills filling_, attaching its buffered log text to record
 * positions through takeText. hand waits while blocks_ahead_ full blocks are queued. drain takes
 * each block, prints its text and runs its records, then returns the emptied block to spare_ for
 * freshBlock to reuse. A block marked last ends drain. stop frees a waiting reader and drops the
 * queued blocks.
 */
#include "tools/record_pipeline.h"

namespace tolmo {

// Sizes of zero become 1, so a block can always fill and hand can always admit one.
RecordPipeline::RecordPipeline(std::size_t block_records, std::size_t blocks_ahead)
    : block_records_(block_records == 0 ? 1 : block_records),
      blocks_ahead_(blocks_ahead == 0 ? 1 : blocks_ahead),
      filling_(std::make_unique<Block>()) {
  filling_->records.reserve(block_records_);
}

bool RecordPipeline::write_to_mq(const CTolmoInput& record) {
  takeText();
  filling_->records.push_back(record);
  if (filling_->records.size() < block_records_) return true;
  hand(std::move(filling_));
  filling_ = freshBlock();
  std::lock_guard<std::mutex> lock(mutex_);
  return !stopped_;
}

void RecordPipeline::finish() {
  takeText();
  filling_->last = true;
  hand(std::move(filling_));
}

void RecordPipeline::fail(std::exception_ptr error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = std::move(error);
  }
  finish();
}

void RecordPipeline::drain(std::ostream& out, const std::function<void(const CTolmoInput&)>& run) {
  for (;;) {
    std::unique_ptr<Block> block = next();
    try {
      auto text = block->texts.begin();
      // i runs one past the last record, so text stored at records.size(), printed after the final
      // record, comes out too.
      for (std::size_t i = 0; i <= block->records.size(); ++i) {
        for (; text != block->texts.end() && text->first == i; ++text) out << text->second;
        if (!block->texts.empty()) out.flush();
        if (i < block->records.size()) run(block->records[i]);
      }
    } catch (...) {
      stop();
      throw;
    }
    if (block->last) break;
    giveBack(std::move(block));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A reading failure is rethrown only after its final block is drained, so every record read
  // before the failure still runs.
  if (error_) std::rethrow_exception(error_);
}

// What was printed since the last record goes before the next one.
void RecordPipeline::takeText() {
  if (log_.tellp() <= 0) return;
  filling_->texts.emplace_back(filling_->records.size(), log_.str());
  log_.str(std::string());
}

// Waits while enough blocks are ahead of the taker (not once it stopped: nobody takes them).
void RecordPipeline::hand(std::unique_ptr<Block> block) {
  std::unique_lock<std::mutex> lock(mutex_);
  taken_.wait(lock, [this] { return stopped_ || full_.size() < blocks_ahead_; });
  full_.push_back(std::move(block));
  handed_.notify_one();
}

std::unique_ptr<RecordPipeline::Block> RecordPipeline::freshBlock() {
  std::unique_ptr<Block> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      block = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!block) {
    block = std::make_unique<Block>();
    block->records.reserve(block_records_);
  }
  return block;
}

std::unique_ptr<RecordPipeline::Block> RecordPipeline::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  handed_.wait(lock, [this] { return !full_.empty(); });
  std::unique_ptr<Block> block = std::move(full_.front());
  full_.pop_front();
  taken_.notify_one();
  return block;
}

void RecordPipeline::giveBack(std::unique_ptr<Block> block) {
  block->records.clear();
  block->texts.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  spare_.push_back(std::move(block));
}

void RecordPipeline::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  full_.clear();
  taken_.notify_all();
}

}  // namespace tolmo
