/*
 * Builds the engine's two modules from the settings and renders the calculation settings as one
 * line; in verification mode both modules share the global time-interval profile, initialised with
 * (3600, 0.0) when not yet valid.
 */
#include "engine/service/engine_modules.h"

#include <cstdio>
#include <memory>

#include "engine/daydata/TimeInterval.h"
#include "engine/pulsation/tpulse_module.h"
#include "engine/stratification/stratification_module.h"

namespace tolmo {
namespace {

// " Temperature=-10..400 Pressure=0..20": every kind's range, its bounds as the shortest text
// that reads back as the same number.
std::string rangesText(const ChannelRanges& ranges) {
  std::string text;
  for (const ChannelKindFacts& facts : kChannelKindFacts) {
    const ValueRange& range = ranges.of(facts.kind);
    char bounds[80];
    // %.17g gives any double enough significant digits to read back exactly; 80 bytes hold two
    // such numbers with signs and exponents.
    std::snprintf(bounds, sizeof bounds, "=%.17g..%.17g", range.min, range.max);
    text += std::string(" ") + facts.name + bounds;
  }
  return text;
}

}  // namespace

ModuleList createEngineModules(CReportManager* clock, const CSettings& settings) {
  // Stays null outside verification mode, so the modules get no profile.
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
         " BaseFunc20=" + std::to_string(settings.BaseFunc20) + rangesText(settings.ValueRanges);
}

}  // namespace tolmo
