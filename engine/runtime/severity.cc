#include "engine/runtime/severity.h"

#include <cmath>

namespace tolmo {

Severity severityOf(double used, double whole, bool registered) {
  if (registered || std::fabs(used) > std::fabs(whole)) return Severity::kAlarm;
  // In hundredths, so that exactly 80 % of a whole number is no rounding matter.
  if (std::fabs(used) * 100 >= std::fabs(whole) * kWarningPercent) return Severity::kWarning;
  return Severity::kOk;
}

const char* severityName(Severity severity) {
  switch (severity) {
    case Severity::kAlarm:
      return "alarm";
    case Severity::kWarning:
      return "warning";
    case Severity::kOk:
      break;
  }
  return "ok";
}

}  // namespace tolmo
