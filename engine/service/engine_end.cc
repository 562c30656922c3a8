/*
 * Maps each engine end to the reason printed in its last line and the status to exit with;
 * endEngine prints the reason with the status's low eight bits and returns the full status.
 */
#include "engine/service/engine_end.h"

#include <string>

namespace tolmo {
namespace {

constexpr char kDayWritten[] = ", the running day is written";

struct Ending {
  std::string why;
  int status;
};

Ending ending(EngineEnd end, int stop_value) {
  switch (end) {
    case EngineEnd::kInterrupted:
      return {std::string("interrupt received") + kDayWritten, kExitInterrupted};
    case EngineEnd::kRefused:
      return {"its start is refused, nothing else was touched", kExitRefused};
    case EngineEnd::kInputFailed:
      return {std::string("input queue failure") + kDayWritten, kExitInputFailed};
    case EngineEnd::kOutputFailed:
      return {std::string("output queue failure") + kDayWritten, kExitOutputFailed};
    case EngineEnd::kModuleStopped:
      break;
  }
  // kModuleStopped falls through to here: the module's stopping value is named in the line and
  // returned as the status, e.g. 260 is printed as exit status 4 but returned whole.
  return {"a module stopped it with the value " + std::to_string(stop_value) + kDayWritten,
          stop_value};
}

}  // namespace

int endEngine(EngineEnd end, int stop_value, std::ostream& out) {
  const Ending said = ending(end, stop_value);
  // What the process's parent sees of the status: its low eight bits.
  out << "Engine ends: " << said.why << " (exit status " << (said.status & 0xFF) << ")"
      << std::endl;
  return said.status;
}

}  // namespace tolmo
