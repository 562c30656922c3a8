// The calculation engine: reads plant snapshots from the input queue, runs the calculation
// modules once per snapshot, sends the current results to the output queue and writes the day
// files.
#include <iostream>
#include <memory>

#include "engine/daydata/TimeInterval.h"
#include "engine/pulsation/tpulse_module.h"
#include "engine/runtime/engine_main.h"
#include "engine/stratification/stratification_module.h"

namespace {

// The modules in running order: the pulsation module's content comes first in both day files.
tolmo::ModuleList createModules(CReportManager* clock, const CSettings& settings) {
  const CTimeIntervalArray* verification = nullptr;
  if (settings.VerifyMode != 0) {
    g_TimeInterval.initData(3600, 0.0);
    verification = &g_TimeInterval;
  }
  tolmo::ModuleList modules;
  modules.push_back(std::make_unique<CPulseModule>(clock, settings, verification));
  modules.push_back(std::make_unique<CStratificationModule>(clock, settings, verification));
  return modules;
}

}  // namespace

int main(int argc, char* argv[]) { return tolmo::engineMain(argc, argv, createModules, std::cout); }
