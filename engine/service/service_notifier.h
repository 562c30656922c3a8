// Tells the service manager how the engine is: ready, still going round its cycle (the
// watchdog's keep-alive), a status line, stopping. The engine's notifier goes through
// libsystemd's sd_notify, which does nothing where no service manager listens (no
// NOTIFY_SOCKET in the environment); tests record the messages instead.
#ifndef TOLMO_ENGINE_SERVICE_SERVICE_NOTIFIER_H_
#define TOLMO_ENGINE_SERVICE_SERVICE_NOTIFIER_H_

#include <chrono>
#include <string>

namespace tolmo {

class ServiceNotifier {
 public:
  virtual ~ServiceNotifier() = default;
  // Sends `state`, one or more lines "NAME=value" ("READY=1", "STATUS=..."). A message that
  // cannot be sent is dropped: the engine runs the same with or without a listener.
  virtual void notify(const std::string& state) = 0;
  // The interval within which the service manager expects a keep-alive ("WATCHDOG=1"); zero
  // when it expects none.
  virtual std::chrono::microseconds watchdogInterval() const = 0;
};

// The notifier of the process's service manager, found through the environment: NOTIFY_SOCKET
// names its socket, WATCHDOG_USEC (with WATCHDOG_PID, when set, naming this process) the
// watchdog's interval.
ServiceNotifier& systemdNotifier();

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_SERVICE_NOTIFIER_H_
