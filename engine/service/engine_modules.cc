#include "engine/service/engine_modules.h"

#include <memory>

#include "engine/daydata/TimeInterval.h"
#include "engine/pulsation/tpulse_module.h"
#include "engine/stratification/stratification_module.h"

namespace tolmo {

ModuleList createEngineModules(CReportManager* clock, const CSettings& settings) {
  const CTimeIntervalArray* verification = nullptr;
  if (settings.VerifyMode != 0) {
    if (!g_TimeInterval.isValid()) g_TimeInterval.initData(3600, 0.0);
    verification = &g_TimeInterval;
  }
  ModuleList modules;
  modules.push_back(std::make_unique<CPulseModule>(clock, settings, verification));
  modules.push_back(std::make_unique<CStratificationModule>(clock, settings, verification));
  return modules;
}

std::string calculationSettings(const CSettings& settings) {
  return "EmulationMode=" + std::to_string(settings.EmulationMode) +
         " VerifyMode=" + std::to_string(settings.VerifyMode) +
         " AddMode=" + std::to_string(settings.AddMode) +
         " SecondAngle=" + std::to_string(settings.SecondAngle) +
         " BaseFunc20=" + std::to_string(settings.BaseFunc20);
}

}  // namespace tolmo
