// The calculation engine: reads plant snapshots from the input queue, runs the calculation
// modules once per snapshot and sends the current results to the output queue.
#include "engine/daydata/TimeInterval.h"
#include "engine/pulsation/tpulse_module.h"
#include "engine/runtime/Settings.h"
#include "engine/runtime/engine_main.h"
#include "engine/stratification/stratification_module.h"

int main(int argc, char* argv[]) {
  return tolmo::engineMain(
      argc, argv,
      [](tolmo::ModuleList& modules, const std::vector<std::string>& folders,
         CReportManager* clock) {
        // The verification profile, before the day data that reads it exists.
        if (g_Settings.VerifyMode != 0) g_TimeInterval.initData(3600, 0.0);
        // The pulsation module runs first and starts the shared day files.
        modules.push_back(std::make_unique<CPulseModule>(folders, clock));
        modules.push_back(std::make_unique<CStratificationModule>(folders, clock));
      });
}
