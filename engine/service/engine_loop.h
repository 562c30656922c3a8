// The engine's cycle: one input record in, every module run over it, one output record out.
// The record source and sink are interfaces so that the cycle runs in tests without queues.
#ifndef TOLMO_ENGINE_SERVICE_ENGINE_LOOP_H_
#define TOLMO_ENGINE_SERVICE_ENGINE_LOOP_H_

#include <ctime>
#include <functional>
#include <optional>

#include "engine/runtime/tolmo_records.h"
#include "engine/service/day_writer.h"

class CReportManager;

namespace tolmo {

class RecordGate;
class ValueCheck;

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // 0 when a record was read into `input`, 1 when the input has ended or failed.
  virtual int read_input(CTolmoInput& input) = 0;
};

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // 0 when the record was sent, 1 on failure.
  virtual int send_output(const CTolmoOutput& output) = 0;
};

// A module result that ends the cycle without output; any other non-zero result stops.
constexpr int kNoOutput = 0xFFFF;

struct CycleOutcome {
  int result;        // 1 if no cycle ran, else the last cycle's result
  bool interrupted;  // the loop ended because an interrupt was requested
};

// Sees every record of a run: the first before anything else sees it, then each one when it
// has arrived and again when its cycle is done (the crash recovery keeps its journal and its
// checkpoints so).
class CycleObserver {
 public:
  virtual ~CycleObserver() = default;
  virtual void beforeFirst(const CTolmoInput& first) = 0;
  // After beforeFirst: the last record taken by the run whose state goes on, if one does.
  virtual std::optional<timespec> resumedAfter() const = 0;
  virtual void received(const CTolmoInput& input) = 0;
  virtual void completed(const CTolmoInput& input) = 0;
};

// Sees each record calculated with the output record its cycle left, once the cycle is over (its
// output sent or withheld); the status files are written from it.
class OutputObserver {
 public:
  virtual ~OutputObserver() = default;
  virtual void cycleDone(const CTolmoInput& input, const CTolmoOutput& output) = 0;
};

// What the cycle works on; all of it belongs to the caller. The observers may be null; without a
// gate every record read is calculated, without a value check every value as it came.
struct Engine {
  RecordSource& source;
  RecordSink& sink;
  CReportManager& clock;
  ModuleList& modules;
  DayWriter& days;
  CycleObserver* observer = nullptr;
  RecordGate* gate = nullptr;
  ValueCheck* values = nullptr;
  OutputObserver* output_observer = nullptr;
};

// One record through the engine: the clock advances to it, the day writer switches the day
// when it begins another, then the modules run in list order until one returns non-zero.
// Returns the cycle's result (0 with no module). With a value check, the modules see the record
// with its implausible values taken as no value.
int runRecord(CReportManager& clock, DayWriter& days, ModuleList& modules, const CTolmoInput& input,
              CTolmoOutput& output, ValueCheck* values = nullptr);

// Runs cycles until the input ends, a send fails, a module stops the engine or `interrupted`
// answers true after a failed read or send. Each record read goes through the gate; each one it
// lets through advances the clock and lets the day writer switch the day before the modules
// run. The output of the first complete cycle is never sent. The records belong to the caller;
// the output record is never cleared.
CycleOutcome runCycles(const Engine& engine, CTolmoInput& input, CTolmoOutput& output,
                       const std::function<bool()>& interrupted);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_ENGINE_LOOP_H_
