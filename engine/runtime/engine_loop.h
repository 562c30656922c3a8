// The engine's cycle: one input record in, every module run over it, one output record out.
// The record source and sink are interfaces so that the cycle runs in tests without queues.
#ifndef TOLMO_ENGINE_RUNTIME_ENGINE_LOOP_H_
#define TOLMO_ENGINE_RUNTIME_ENGINE_LOOP_H_

#include <functional>

#include "engine/runtime/day_writer.h"
#include "engine/runtime/tolmo_records.h"

class CReportManager;

namespace tolmo {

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

// What the cycle works on; all of it belongs to the caller.
struct Engine {
  RecordSource& source;
  RecordSink& sink;
  CReportManager& clock;
  ModuleList& modules;
  DayWriter& days;
};

// Runs cycles until the input ends, a send fails, a module stops the engine or `interrupted`
// answers true after a failed read or send. Each record advances the clock and lets the day
// writer switch the day before the modules run. The output of the first complete cycle is
// never sent. The records belong to the caller; the output record is never cleared.
CycleOutcome runCycles(const Engine& engine, CTolmoInput& input, CTolmoOutput& output,
                       const std::function<bool()>& interrupted);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_ENGINE_LOOP_H_
