// Why the engine ends, the exit status that tells whoever started it, and the last line it
// prints. The service unit counts status 1 as a clean stop, does not restart after status 3
// (no restart could mend it) and restarts after every other end.
#ifndef TOLMO_ENGINE_SERVICE_ENGINE_END_H_
#define TOLMO_ENGINE_SERVICE_ENGINE_END_H_

#include <ostream>

namespace tolmo {

enum class EngineEnd {
  kInterrupted,    // SIGINT or SIGTERM
  kRefused,        // an output folder in use by another engine, or one that cannot be locked
  kInputFailed,    // the input queue: not opened, a message that is no record, a failed receive
  kOutputFailed,   // the output queue: not opened, a failed send
  kModuleStopped,  // a module returned a value that stops the engine
};

// The exit statuses of the ends above; a module's stopping value is the status itself. Before
// the engine starts, a usage error without output folder ends it with 1, an unknown option
// with 2.
constexpr int kExitInterrupted = 1;
constexpr int kExitRefused = 3;
constexpr int kExitInputFailed = 4;
constexpr int kExitOutputFailed = 5;

// Prints the last line, "Engine ends: <why> (exit status N)", and returns the status to exit
// with: N, or `stop_value` for kModuleStopped.
int endEngine(EngineEnd end, int stop_value, std::ostream& out);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_ENGINE_END_H_
