// How far a task is towards its limit, one rule for every page and file that says it: a
// section's day maximum by magnitude against its limit, a nozzle's full cycles against its
// permitted number. Past the limit, or with an exceedance registered, it is an alarm; from 80 %
// of it a warning; else ok.
#ifndef TOLMO_ENGINE_RUNTIME_SEVERITY_H_
#define TOLMO_ENGINE_RUNTIME_SEVERITY_H_

namespace tolmo {

enum class Severity { kOk, kWarning, kAlarm };

// The share of the limit from which a task is a warning, in percent.
inline constexpr int kWarningPercent = 80;

// `used` and `whole` are taken by magnitude; `registered`: an exceedance the task registered.
Severity severityOf(double used, double whole, bool registered = false);

// "ok", "warning", "alarm".
const char* severityName(Severity severity);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_SEVERITY_H_
