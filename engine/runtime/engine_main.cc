/*
 * Runs the engine: the folder arguments, interrupt handler, queues, settings and modules are set
 * up, the cycle runs, and the ending either keeps the queue names after an interrupt or clears
 * both queues, finishing the day in both cases.
 */
#include "engine/runtime/engine_main.h"

#include <string>
#include <vector>

#include "engine/runtime/day_files.h"
#include "engine/runtime/input_receiver.h"
#include "engine/runtime/interrupt.h"
#include "engine/runtime/output_provider.h"
#include "engine/runtime/report_manager.h"

namespace tolmo {
namespace {

void printUsage(std::ostream& out, const char* program) {
  out << "incorrect input parameters" << std::endl;
  out << "usage:" << std::endl;
  out << program << " [output_folders]" << std::endl;
}

void printInterrupt(std::ostream& out) {
  out << std::endl << std::endl;
  out << "interrupt received" << std::endl;
  out << "writing data to report before exiting, please wait" << std::endl;
}

// The running day is written while every module still exists; then they go, in list order.
void endModules(DayWriter& days, ModuleList& modules) {
  days.finish(modules);
  for (auto& module : modules) module.reset();
  modules.clear();
}

}  // namespace

int engineMain(int argc, char* argv[], const ModuleFactory& create_modules, std::ostream& out) {
  if (argc < 2) {
    printUsage(out, argv[0]);
    return 1;
  }
  const std::vector<std::string> folders(argv + 1, argv + argc);
  if (installInterruptHandler() != 0) {
    printErrnoLine(out, "failed to set interrupt handler, error: ");
    return 1;
  }
  Input_receiver receiver(out);
  Output_provider provider(out);
  CReportManager clock;
  // Read before create_modules, which receives g_Settings; a failed read leaves the defaults and
  // the engine goes on.
  g_Settings.initFromFile("settings.xml", out);
  ModuleList modules = create_modules(&clock, g_Settings);
  DayFiles files(folders);
  DayWriter days(files, clock);

  CycleOutcome outcome{1, false};
  // provider.prepare runs only when the receiver is ready; if either fails no cycle runs and the
  // result stays 1.
  if (receiver.prepare() == 0 && provider.prepare() == 0) {
    CTolmoInput input{};
    CTolmoOutput output{};
    outcome = runCycles(Engine{receiver, provider, clock, modules, days}, input, output,
                        interruptRequested);
  }
  if (outcome.interrupted) {
    printInterrupt(out);
    endModules(days, modules);
    // Both queue names stay for whoever cleans up the replay.
    provider.keepQueueName();
    receiver.keepQueueName();
    return 1;
  }
  // Reached also when a queue failed to prepare; the queues are cleared before the modules end.
  provider.clear_mq();
  receiver.clear_mq();
  endModules(days, modules);
  return outcome.result;
}

}  // namespace tolmo
