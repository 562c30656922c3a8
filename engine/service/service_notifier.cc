/*
 * One function-local static notifier serves the whole process; it passes messages to sd_notify and
 * ignores its result.
 */
#include "engine/service/service_notifier.h"

#include <systemd/sd-daemon.h>

#include <cstdint>

namespace tolmo {
namespace {

class SystemdNotifier : public ServiceNotifier {
 public:
  void notify(const std::string& state) override { sd_notify(0, state.c_str()); }

  std::chrono::microseconds watchdogInterval() const override {
    uint64_t interval = 0;
    // Zero or an error from sd_watchdog_enabled both read as no watchdog.
    if (sd_watchdog_enabled(0, &interval) <= 0) return std::chrono::microseconds(0);
    return std::chrono::microseconds(interval);
  }
};

}  // namespace

ServiceNotifier& systemdNotifier() {
  static SystemdNotifier notifier;
  return notifier;
}

}  // namespace tolmo
