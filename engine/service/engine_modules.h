// The engine's calculation modules in running order, built from the settings: the pulsation
// module first, the stratification module second, so that both day files hold the pulsation
// part first. In verification mode (VerifyMode not 0) the global verification profile is set up
// and handed to both.
#ifndef TOLMO_ENGINE_SERVICE_ENGINE_MODULES_H_
#define TOLMO_ENGINE_SERVICE_ENGINE_MODULES_H_

#include <string>

#include "engine/runtime/Settings.h"
#include "engine/runtime/report_manager.h"
#include "engine/service/day_writer.h"

namespace tolmo {

// The clock is not owned and must outlive the modules.
ModuleList createEngineModules(CReportManager* clock, const CSettings& settings);

// The settings the modules calculate with, as one line of text ("EmulationMode=0 ... "): a
// saved state made with other text is not resumed.
std::string calculationSettings(const CSettings& settings);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_ENGINE_MODULES_H_
