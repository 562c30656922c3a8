// The engine's entry point: command line, interrupt handler, settings, modules, queues, the
// cycle and the ending. Every way out writes the running day into the day files once, then
// deletes the modules. The exit status is returned, never taken by exiting.
#ifndef TOLMO_ENGINE_SERVICE_ENGINE_MAIN_H_
#define TOLMO_ENGINE_SERVICE_ENGINE_MAIN_H_

#include <functional>
#include <ostream>

#include "engine/runtime/Settings.h"
#include "engine/service/day_writer.h"

class CReportManager;

namespace tolmo {

// The calculation modules in running order, built once the settings have been read. The clock
// outlives them.
using ModuleFactory = std::function<ModuleList(CReportManager* clock, const CSettings& settings)>;

// Runs the engine with the command line `argv` ("engine output_folder [output_folder ...]"):
// reads "settings.xml" from the working directory, waits for records on the input queue and
// writes the day files into every folder; first of all it locks every output folder. Diagnostics
// go to `out`, the last of them saying why the engine ends; the service manager, if there is
// one, is told when the engine is ready, that its cycle goes round and when it stops. Returns the
// exit status of the end (engine/service/engine_end.h): 1 after SIGINT or SIGTERM (both queues
// stay in place).
int engineMain(int argc, char* argv[], const ModuleFactory& create_modules, std::ostream& out);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_ENGINE_MAIN_H_
