// The engine's entry point: command line, interrupt handler, settings, modules, queues, the
// cycle and the ending. Every way out deletes the modules in list order first, so that each
// writes its day files once.
#ifndef TOLMO_ENGINE_RUNTIME_ENGINE_MAIN_H_
#define TOLMO_ENGINE_RUNTIME_ENGINE_MAIN_H_

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/engine_loop.h"

class CReportManager;

namespace tolmo {

// Appends the calculation modules, in running order, to `modules`.
using ModuleFactory = std::function<void(
    ModuleList& modules, const std::vector<std::string>& folders, CReportManager* clock)>;

// Returns the process's exit status; after SIGINT or SIGTERM it does not return but exits
// with status 1, leaving both queues in place.
int engineMain(int argc, char* argv[], const ModuleFactory& create_modules);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_ENGINE_MAIN_H_
