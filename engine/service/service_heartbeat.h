// Paces what the engine tells the service manager: READY=1 once, when both queues are open;
// WATCHDOG=1 whenever the cycle comes round and a quarter of the watchdog interval has passed
// since the last one, so that with a look at least every quarter (tickPeriod) the keep-alives
// are never more than half the interval apart; STATUS= at most once a second, and only when it
// says something new; STOPPING=1 when the engine ends, after which it sends nothing more.
// The notifier and the clock are not owned and must outlive the heartbeat.
#ifndef TOLMO_ENGINE_SERVICE_SERVICE_HEARTBEAT_H_
#define TOLMO_ENGINE_SERVICE_SERVICE_HEARTBEAT_H_

#include <chrono>
#include <functional>
#include <string>

#include "engine/service/service_notifier.h"
#include "engine/service/wall_clock.h"

namespace tolmo {

class ServiceHeartbeat {
 public:
  ServiceHeartbeat(ServiceNotifier& notifier, const WallClock& clock);
  ServiceHeartbeat(const ServiceHeartbeat&) = delete;
  ServiceHeartbeat& operator=(const ServiceHeartbeat&) = delete;

  // How long the engine may wait before it looks in again: a quarter of the watchdog interval,
  // at most a second.
  std::chrono::milliseconds tickPeriod() const;

  // READY=1 with the first status.
  void ready(const std::string& status);
  // The cycle comes round: a keep-alive when one is due, and the status that `status` makes
  // when a second has passed since the last one sent and it differs from that one.
  void beat(const std::function<std::string()>& status);
  // STOPPING=1 with the last status.
  void stopping(const std::string& status);

 private:
  void sendStatus(const std::string& head, const std::string& status, WallClock::Time now);

  ServiceNotifier& notifier_;
  const WallClock& clock_;
  std::chrono::microseconds watchdog_;
  WallClock::Time last_keep_alive_;
  WallClock::Time last_status_;
  std::string status_;  // the last one sent
  bool stopped_ = false;
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_SERVICE_HEARTBEAT_H_
