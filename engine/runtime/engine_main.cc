#include "engine/runtime/engine_main.h"

#include <cstdlib>
#include <iostream>

#include "engine/runtime/Settings.h"
#include "engine/runtime/input_receiver.h"
#include "engine/runtime/interrupt.h"
#include "engine/runtime/output_provider.h"
#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_module.h"

namespace tolmo {

namespace {

void printUsage(const char* program) {
  std::cout << "incorrect input parameters" << std::endl;
  std::cout << "usage:" << std::endl;
  std::cout << program << " [output_folders]" << std::endl;
}

// Each module's destructor writes the running day's report and data.
void deleteModules(ModuleList& modules) {
  for (auto& module : modules) module.reset();
  modules.clear();
}

[[noreturn]] void endAfterInterrupt(ModuleList& modules) {
  std::cout << std::endl << std::endl;
  std::cout << "interrupt received" << std::endl;
  std::cout << "writing data to report before exiting, please wait" << std::endl;
  deleteModules(modules);
  // exit() leaves the endpoints' destructors unrun, so both queue names stay in place for
  // whoever cleans up the replay.
  std::exit(1);
}

}  // namespace

int engineMain(int argc, char* argv[], const ModuleFactory& create_modules) {
  if (argc < 2) {
    printUsage(argv[0]);
    return 1;
  }
  const std::vector<std::string> folders(argv + 1, argv + argc);
  if (installInterruptHandler() != 0) {
    printErrnoLine("failed to set interrupt handler, error: ");
    return 1;
  }
  Input_receiver receiver;
  Output_provider provider;
  CReportManager clock;
  g_Settings.initFromFile("settings.xml");

  ModuleList modules;
  create_modules(modules, folders, &clock);

  CycleOutcome outcome{1, false};
  if (receiver.prepare() == 0 && provider.prepare() == 0) {
    CTolmoInput input{};
    CTolmoOutput output{};
    outcome = runCycles(receiver, provider, clock, modules, input, output, interruptRequested);
  }
  if (outcome.interrupted) endAfterInterrupt(modules);

  provider.clear_mq();
  receiver.clear_mq();
  deleteModules(modules);
  return outcome.result;
}

}  // namespace tolmo
