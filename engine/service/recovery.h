// Keeps the engine's running day recoverable after a crash. Once per full hour of record time,
// at each change of day and when the run ends, it saves the engine's complete state (clock, day
// writer, every module) as a checkpoint, written whole or not at all (a temporary file synced
// to the disk, then renamed); in between it appends every record that arrives to a journal,
// before the record is processed, synced to the disk at most once a second.
//
// At the first record of a run it looks at what an earlier run left: when that record lies
// later on the day of the saved state (or on the day the journal has already reached), the
// saved state is loaded and the journal's records that came before the first record are run
// again, so that the day files end as an uninterrupted run would have written them. Otherwise
// (an earlier record, a deliberate re-run, or another day) the saved state is not resumed; if
// its day files were never completed, they are completed first from the state and the journal,
// so that nothing is lost. Each decision prints one line. Recovery never stops the engine: a
// file it cannot write prints one line and switches it off for the run.
#ifndef TOLMO_ENGINE_SERVICE_RECOVERY_H_
#define TOLMO_ENGINE_SERVICE_RECOVERY_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/runtime/state_codec.h"
#include "engine/service/engine_loop.h"

namespace tolmo {

// What a checkpoint holds: everything the engine carries from one record to the next.
struct EngineState {
  CReportManager& clock;
  DayWriter& days;
  ModuleList& modules;
};

// The state's bytes, and back. Loading checks that the modules are the saved ones (count and
// sizes) and consumes every byte; false leaves the state unusable (the caller starts afresh).
std::string saveEngineState(const EngineState& state);
// The same bytes, appended to `out`.
void saveEngineState(const EngineState& state, StateWriter& out);
bool loadEngineState(std::string_view bytes, EngineState& state);

class Recovery : public CycleObserver {
 public:
  // The checkpoint "<folder>/recovery_brk1.chk" and the journal "<folder>/recovery_brk1.jnl";
  // lines go to `out`. `fresh` gives the engine a new clock, day writer and modules (a run that
  // does not resume starts from them). All must outlive the recovery.
  Recovery(const std::string& folder, EngineState state, std::function<void()> fresh,
           std::ostream& out);
  ~Recovery() override;
  Recovery(const Recovery&) = delete;
  Recovery& operator=(const Recovery&) = delete;

  // At start-up, before any record: reads what an earlier run left and says in one line up to
  // which record it holds (nothing when there is no saved state).
  void start();
  void beforeFirst(const CTolmoInput& first) override;
  void received(const CTolmoInput& input) override;
  void completed(const CTolmoInput& input) override;
  // After the run's last day was written: the final checkpoint, marked as having its day files
  // complete.
  void ended();

  const std::string& checkpointPath() const { return checkpoint_path_; }
  const std::string& journalPath() const { return journal_path_; }

 private:
  struct Saved;  // what an earlier run left

  std::unique_ptr<Saved> readSaved();
  bool resume(const CTolmoInput& first, const Saved& saved);
  void completeAndDiscard(const CTolmoInput& first, const Saved& saved);
  int replay(const Saved& saved, const timespec& before);
  void checkpoint(bool day_written);
  bool resetJournal();
  void disable(const std::string& path, const char* what);
  std::string timeText(const timespec& t) const;

  std::string checkpoint_path_;
  std::string journal_path_;
  EngineState state_;
  std::function<void()> fresh_;
  std::ostream& out_;
  std::unique_ptr<Saved> saved_;
  bool enabled_ = true;
  int journal_ = -1;
  uint64_t id_ = 0;  // of the last checkpoint; the journal carries it
  bool checkpointed_ = false;
  int checkpoint_day_ = -1;  // day of the month and hour of the last checkpoint
  int checkpoint_hour_ = -1;
  timespec last_{0, 0};                   // the last record processed
  time_t last_sync_ = 0;                  // wall clock second of the journal's last sync
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_RECOVERY_H_
