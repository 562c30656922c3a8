/*
 * Runs every record through a module list on two threads: the calling thread runs modules 1 and on
 * directly, while a worker thread runs the first module on blocks of up to 256 records. The two
 * lanes keep separate clocks (`clock_`, `lane_clock_`) and separate outputs; their only shared
 * state is the queue and counters under `mutex_`. Before the day writer reads the modules, on the
 * first record and at each report change, the caller waits until the worker has run every record
 * handed to it. A worker failure is stored and rethrown on the caller's next wait or hand-off.
 */
#include "tools/module_lanes.h"

#include <stdexcept>
#include <utility>

namespace tolmo {
namespace {

// Records handed to the worker at a time, and the most blocks it may be behind.
constexpr std::size_t kBlockRecords = 256;
// Bounds how far the worker may lag: at most 8 × 256 queued records, plus the block being filled
// and the one the worker is running.
constexpr std::size_t kBlocksAhead = 8;

}  // namespace

ModuleLanes::ModuleLanes(CReportManager& clock, CReportManager& lane_clock, DayWriter& days,
                         ModuleList& modules)
    : clock_(clock), lane_clock_(lane_clock), days_(days), modules_(modules) {
  // One module goes to the worker lane, so the caller's lane needs at least one more.
  if (modules_.size() < 2) throw std::invalid_argument("module lanes need two modules or more");
  filling_.reserve(kBlockRecords);
  // Started last, after `filling_` is reserved, because `work()` touches the members at once.
  worker_ = std::thread([this] { work(); });
}

ModuleLanes::~ModuleLanes() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so the worker's wait predicate sees it; the worker still runs the blocks
    // already queued before it returns.
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void ModuleLanes::run(const CTolmoInput& record) {
  clock_.updateCurrentTime(record.time);
  // `wait()` must come before `onRecord`, so the first module's state includes every earlier
  // record when the day writer reads it.
  if (first_ || clock_.isTime2ChangeReport()) wait();  // the day writer reads every module
  first_ = false;
  days_.onRecord(modules_);
  // The record is copied here; the worker sees it only once its block is handed off.
  filling_.push_back(record);
  if (filling_.size() == kBlockRecords) handOff();
  for (std::size_t i = 1; i < modules_.size(); ++i) {
    // For this record the caller's lane stops at the first module that returns nonzero; the first
    // module may not do this (`runBlock` throws).
    if (modules_[i]->run(record, &output_) != 0) break;
  }
}

void ModuleLanes::wait() {
  // A partly filled block is handed off first; otherwise `done_` could never reach `given_` and
  // the wait would never end.
  if (!filling_.empty()) handOff();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return done_ == given_ || failure_; });
  if (failure_) std::rethrow_exception(failure_);
}

void ModuleLanes::handOff() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits while eight blocks are queued, so the caller slows to the worker's pace.
  changed_.wait(lock, [this] { return queued_.size() < kBlocksAhead || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  // Counted in records, the same unit `done_` uses, so a partial block counts only what it holds.
  given_ += filling_.size();
  queued_.push_back(std::move(filling_));
  lock.unlock();
  changed_.notify_all();
  // The moved-from vector is replaced with a fresh reserved one rather than reused.
  filling_ = std::vector<CTolmoInput>();
  filling_.reserve(kBlockRecords);
}

void ModuleLanes::work() {
  for (;;) {
    std::vector<CTolmoInput> block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queued_.empty() || stopping_; });
      // Returns on stop only once the queue is empty, so every handed-off block is still run.
      if (queued_.empty()) return;
      block = std::move(queued_.front());
      queued_.pop_front();
    }
    // Wakes a `handOff()` that is waiting for room in the queue.
    changed_.notify_all();  // room for another block
    try {
      runBlock(block);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ += block.size();
    }
    changed_.notify_all();
    // After the first failure the worker stops; later blocks stay queued and are not run.
    if (failure_) return;
  }
}

void ModuleLanes::runBlock(const std::vector<CTolmoInput>& block) {
  for (const CTolmoInput& record : block) {
    // Mirrors the caller's `clock_` update, so the first module sees the same time its record
    // carries.
    lane_clock_.updateCurrentTime(record.time);
    if (modules_.front()->run(record, &lane_output_) != 0) {
      throw std::logic_error(
          "the first module ended a cycle, which the batch replay's two "
          "threads cannot follow");
    }
  }
}

}  // namespace tolmo
