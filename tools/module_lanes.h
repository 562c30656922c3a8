// Runs a batch replay's modules on two threads: the first module (the pulsation tasks, most of a
// record's work) on a worker thread of its own, with a clock of its own, and the others on the
// calling thread. Each module sees every record in order and its clock advanced to it, as in
// the one-thread cycle, and the modules share nothing while they run (each reads the record and
// its own clock and keeps its own state; the batch reads no result record), so each ends in the
// state the one-thread cycle leaves. The worker may run up to a few blocks of records behind;
// the two meet wherever the day writer reads every module (the first record and each change of
// day), and at the end.
//
// The first module must never end a cycle (return non-zero from run): the others have run the
// record by the time its result is known. The engine's pulsation module always returns 0; a
// non-zero result stops the replay with an error.
#ifndef TOLMO_TOOLS_MODULE_LANES_H_
#define TOLMO_TOOLS_MODULE_LANES_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_module.h"
#include "engine/runtime/tolmo_records.h"
#include "engine/service/day_writer.h"

namespace tolmo {

class ModuleLanes {
 public:
  // `modules` (two or more) in the engine's order: the first bound to `lane_clock`, the others
  // to `clock`, which the day writer `days` reads too. All must outlive the lanes.
  ModuleLanes(CReportManager& clock, CReportManager& lane_clock, DayWriter& days,
              ModuleList& modules);
  ~ModuleLanes();
  ModuleLanes(const ModuleLanes&) = delete;
  ModuleLanes& operator=(const ModuleLanes&) = delete;

  // One record through the cycle: the clock advances to it, the day writer switches the day when
  // it begins another (every module having run the record before), then the modules run it.
  void run(const CTolmoInput& record);
  // Returns once the worker has run every record given: the modules then all stand at the last
  // one. Rethrows what stopped the worker.
  void wait();

 private:
  void handOff();
  void work();
  void runBlock(const std::vector<CTolmoInput>& block);

  CReportManager& clock_;
  CReportManager& lane_clock_;
  DayWriter& days_;
  ModuleList& modules_;
  CTolmoOutput output_{};       // this thread's modules' results, read by nobody
  CTolmoOutput lane_output_{};  // the worker's
  bool first_ = true;
  std::vector<CTolmoInput> filling_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<CTolmoInput>> queued_;  // blocks handed to the worker, oldest first
  std::size_t given_ = 0;                        // records handed to the worker
  std::size_t done_ = 0;                         // records it has run
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace tolmo

#endif  // TOLMO_TOOLS_MODULE_LANES_H_
