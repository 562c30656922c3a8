// The calculation engine: reads plant snapshots from the input queue, runs the calculation
// modules once per snapshot and sends the current results to the output queue.
#include "engine/pulsation/tpulse_module.h"
#include "engine/runtime/engine_main.h"
#include "engine/stratification/stratification_module.h"

int main(int argc, char* argv[]) {
  return engineMain(argc, argv,
                    [](ModuleList& modules, const std::vector<std::string>& folders,
                       CReportManager* clock) {
                      // The pulsation module runs first and starts the shared day files.
                      modules.push_back(std::make_unique<CPulseModule>(folders, clock));
                      modules.push_back(std::make_unique<CStratificationModule>(folders, clock));
                    });
}
