// Keeps the engine's state recoverable after a crash. At the first record, at each change of
// day, after every kMaxJournalRecords records, after an hour of wall clock and when the run
// ends, it saves the engine's complete state (clock, day writer, every module) and the
// calculation settings as a checkpoint, written whole or not at all; in between it appends
// every record taken to a journal before the record is calculated, synced to the disk at most
// once a second. The checkpoint at the change of day holds a day just begun, so saving it costs
// little; the journal then holds the day so far (a day at one record a second fits it), which a
// restart runs again, reading it a piece at a time. The layouts are those of
// recovery_format.h; both files are the engine's alone (mode 0600).
//
// At the first record of a run it looks at what an earlier run left. When that record lies on
// the day of the last record taken or later (whatever the gap), or at most an hour before the
// last record taken (a feed that re-sends across midnight), the saved state is loaded and
// every journaled record is run again: the run goes on as if it had never stopped, and the
// record gate skips what was taken already. A first record of an earlier day, or other
// calculation settings, do not resume: the saved day's files are completed from the saved
// state first, then the engine starts afresh. Each decision prints one line. Recovery never
// stops the engine: a file it cannot write prints one line, switches it off for the run and
// removes the saved state, so that no later start goes on from a stale one.
#ifndef TOLMO_ENGINE_SERVICE_RECOVERY_H_
#define TOLMO_ENGINE_SERVICE_RECOVERY_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/state_codec.h"
#include "engine/service/engine_loop.h"
#include "engine/service/file_system.h"

namespace tolmo {

class ValueCheck;

// What a checkpoint holds: everything the engine carries from one record to the next.
struct EngineState {
  CReportManager& clock;
  DayWriter& days;
  ModuleList& modules;
  ValueCheck* values = nullptr;  // its day's counts, when the engine checks values
};

// The state's bytes, and back. Loading checks that the modules are the saved ones (count and
// sizes) and consumes every byte; false leaves the state unusable (the caller starts afresh).
std::string saveEngineState(const EngineState& state);
// The same bytes, appended to `out`.
void saveEngineState(const EngineState& state, StateWriter& out);
bool loadEngineState(std::string_view bytes, EngineState& state);

// Names, one line each, the output folders after the first that hold a saved state: only the
// first folder's is read.
void nameIgnoredSavedStates(FileSystem& files, const std::vector<std::string>& folders,
                            std::ostream& out);

class Recovery : public CycleObserver {
 public:
  // Runs one record through the engine's calculation, as the cycle does.
  using Calculate = std::function<void(const CTolmoInput&)>;

  // The checkpoint and the journal in `folder`, through `files`; `settings` names the
  // calculation settings of this run; `calculate` runs a journaled record again; `fresh` gives
  // the engine a new clock, day writer and modules (a run that does not resume starts from
  // them); lines go to `out`. All must outlive the recovery.
  Recovery(FileSystem& files, const std::string& folder, std::string settings, EngineState state,
           Calculate calculate, std::function<void()> fresh, std::ostream& out);
  ~Recovery() override;
  Recovery(const Recovery&) = delete;
  Recovery& operator=(const Recovery&) = delete;

  // At start-up, before any record: reads what an earlier run left and says in one line up to
  // which record it holds (nothing when there is no saved state).
  void start();
  // After start(): the last record taken that the saved state holds (the one its line names).
  std::optional<timespec> savedLastTaken() const;
  void beforeFirst(const CTolmoInput& first) override;
  std::optional<timespec> resumedAfter() const override { return resumed_; }
  void received(const CTolmoInput& input) override;
  void completed(const CTolmoInput& input) override;
  // After the run's last day was written: the final checkpoint, marked as having its day files
  // written.
  void ended();

  // False once a recovery file could not be written: recovery is off for the rest of the run.
  bool enabled() const { return enabled_; }
  const std::string& checkpointPath() const { return checkpoint_path_; }
  const std::string& journalPath() const { return journal_path_; }

 private:
  struct Saved;  // what an earlier run left

  std::unique_ptr<Saved> readSaved();
  bool unusedFrom(uint64_t at);
  std::size_t walkJournal(uint64_t id, const std::function<bool(const CTolmoInput&)>& take,
                          std::string* problem, uint64_t* stopped_at);
  void readJournal(Saved& saved);
  void resume(const Saved& saved);
  void completeAndDiscard(const Saved& saved, std::string line);
  int replay(const Saved& saved);
  void checkpoint(bool day_written);
  bool resetJournal();
  void disable(const std::string& path, const char* what);
  std::string timeText(const timespec& t) const;
  long dayNumber(const timespec& t) const;
  // Whether `t` lies on the day of the last checkpoint's record.
  bool checkpointDayHolds(const timespec& t) const;

  FileSystem& files_;
  std::string checkpoint_path_;
  std::string journal_path_;
  std::string settings_;
  EngineState state_;
  Calculate calculate_;
  std::function<void()> fresh_;
  std::ostream& out_;
  std::unique_ptr<Saved> saved_;
  std::optional<timespec> resumed_;
  bool enabled_ = true;
  std::unique_ptr<WritableFile> journal_;
  std::size_t journal_records_ = 0;
  uint64_t id_ = 0;  // of the last checkpoint; the journal carries it
  uint64_t journal_checksum_start_ = 0;
  bool checkpointed_ = false;
  long checkpoint_day_ = -1;         // day number of the last checkpoint's record
  time_t checkpoint_day_begin_ = 0;  // its seconds [begin, end); begin == end: not known
  time_t checkpoint_day_end_ = 0;
  time_t checkpoint_wall_ = 0;  // wall clock second of the last checkpoint
  timespec last_{0, 0};         // the last record taken
  time_t last_sync_ = 0;        // wall clock second of the journal's last sync
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_RECOVERY_H_
