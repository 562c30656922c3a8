#include "engine/service/engine_loop.h"

#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_module.h"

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
              CTolmoOutput& output) {
  output.time = input.time;
  clock.updateCurrentTime(input.time);
  days.onRecord(modules);
  return runModules(modules, input, output);
}

CycleOutcome runCycles(const Engine& engine, CTolmoInput& input, CTolmoOutput& output,
                       const std::function<bool()>& interrupted) {
  CycleOutcome outcome{1, false};
  bool first_complete_cycle_passed = false;
  for (bool first = true;; first = false) {
    if (engine.source.read_input(input) != 0) break;
    if (engine.observer != nullptr) {
      if (first) engine.observer->beforeFirst(input);
      engine.observer->received(input);
    }
    outcome.result = runRecord(engine.clock, engine.days, engine.modules, input, output);
    if (engine.observer != nullptr) engine.observer->completed(input);
    if (outcome.result == kNoOutput) continue;
    if (outcome.result != 0) return outcome;
    if (!first_complete_cycle_passed) {
      first_complete_cycle_passed = true;  // its output only initialises the consumer's view
      continue;
    }
    if (engine.sink.send_output(output) != 0) break;
  }
  outcome.interrupted = interrupted();
  return outcome;
}

}  // namespace tolmo
