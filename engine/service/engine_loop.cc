/*
 * Drives records through the modules. runRecord advances the clock, lets the day writer switch
 * days, optionally checks values on a copy and runs the modules. runCycles reads records, hands
 * each to the gate or straight to a cycle that notifies the observers and decides on sending. The
 * captured outcome and running flag carry a module's stopping result out of the lambdas to end the
 * loop.
 */
#include "engine/service/engine_loop.h"

#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_module.h"
#include "engine/runtime/value_check.h"
#include "engine/service/record_gate.h"

namespace tolmo {

namespace {

// Runs the modules in list order until one returns non-zero; with no module the cycle is a
// complete one (0).
int runModules(ModuleList& modules, const CTolmoInput& input, CTolmoOutput& output) {
  int result = 0;
  for (auto& module : modules) {
    result = module->run(input, &output);
    if (result != 0) break;
  }
  return result;
}

}  // namespace

int runRecord(CReportManager& clock, DayWriter& days, ModuleList& modules, const CTolmoInput& input,
              CTolmoOutput& output, ValueCheck* values) {
  // The output carries the record's time even when no module runs.
  output.time = input.time;
  clock.updateCurrentTime(input.time);
  // At a change of day the ended day is written and cleared before this record adds to the
  // modules' content.
  days.onRecord(modules);
  if (values == nullptr) return runModules(modules, input, output);
  // The check changes a copy, so the caller's record keeps its values as they came.
  CTolmoInput checked = input;
  values->apply(checked);
  return runModules(modules, checked, output);
}

CycleOutcome runCycles(const Engine& engine, CTolmoInput& input, CTolmoOutput& output,
                       const std::function<bool()>& interrupted) {
  // Result 1 stands when no record is calculated, e.g. when the first read already fails.
  CycleOutcome outcome{1, false};
  bool first_complete_cycle_passed = false;
  bool running = true;
  // The output of a calculated record; false when the engine stops.
  const auto deliver = [&] {
    if (outcome.result == kNoOutput) return true;
    // The assignment yields false, so a stopping result both ends the loop and reports the cycle
    // as not going on.
    if (outcome.result != 0) return running = false;
    if (!first_complete_cycle_passed) {
      first_complete_cycle_passed = true;  // its output only initialises the consumer's view
      return true;
    }
    return engine.sink.send_output(output) == 0;
  };
  // One record through the cycle; false when the engine stops.
  const auto cycle = [&](const CTolmoInput& record) {
    if (engine.observer != nullptr) engine.observer->received(record);
    outcome.result =
        runRecord(engine.clock, engine.days, engine.modules, record, output, engine.values);
    if (engine.observer != nullptr) engine.observer->completed(record);
    const bool went_on = deliver();
    if (engine.output_observer != nullptr) engine.output_observer->cycleDone(record, output);
    return went_on;
  };
  for (bool first = true;; first = false) {
    if (engine.source.read_input(input) != 0) break;
    if (first && engine.observer != nullptr) {
      engine.observer->beforeFirst(input);
      const std::optional<timespec> resumed = engine.observer->resumedAfter();
      if (resumed && engine.gate != nullptr) engine.gate->resumeAfter(*resumed);
    }
    const bool went_on = engine.gate != nullptr ? engine.gate->offer(input, cycle) : cycle(input);
    if (!running) break;
    if (!went_on) break;
  }
  if (engine.gate != nullptr) engine.gate->finish();
  // After a module stop the interrupt is not asked, so interrupted stays false.
  if (!running) return outcome;
  outcome.interrupted = interrupted();
  return outcome;
}

}  // namespace tolmo
