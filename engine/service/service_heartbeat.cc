/*
 * Turns the cycle's comings-round into service manager messages. The times of the last keep-alive
 * and the last status sent both start at construction, so the first keep-alive waits a quarter of
 * the interval and the first changed status waits a second.
 */
#include "engine/service/service_heartbeat.h"

#include <algorithm>

namespace tolmo {
namespace {

constexpr std::chrono::seconds kStatusPause{1};
constexpr std::chrono::milliseconds kLongestTick{1000};

}  // namespace

ServiceHeartbeat::ServiceHeartbeat(ServiceNotifier& notifier, const WallClock& clock)
    : notifier_(notifier),
      clock_(clock),
      watchdog_(notifier.watchdogInterval()),
      last_keep_alive_(clock.now()),
      last_status_(last_keep_alive_) {}

std::chrono::milliseconds ServiceHeartbeat::tickPeriod() const {
  if (watchdog_.count() <= 0) return kLongestTick;
  // duration_cast truncates, so a 2 ms watchdog gives 0 ms, raised to 1 ms by the clamp. A 2 s
  // watchdog gives 500 ms, and anything over 4 s gives 1000 ms.
  const auto quarter = std::chrono::duration_cast<std::chrono::milliseconds>(watchdog_ / 4);
  return std::clamp(quarter, std::chrono::milliseconds(1), kLongestTick);
}

void ServiceHeartbeat::ready(const std::string& status) {
  sendStatus("READY=1\n", status, clock_.now());
}

void ServiceHeartbeat::beat(const std::function<std::string()>& status) {
  if (stopped_) return;
  const WallClock::Time now = clock_.now();
  if (watchdog_.count() > 0 && now - last_keep_alive_ >= watchdog_ / 4) {
    notifier_.notify("WATCHDOG=1");
    last_keep_alive_ = now;
  }
  // The status text is only built once a second has passed.
  if (now - last_status_ < kStatusPause) return;
  const std::string text = status();
  // An unchanged text sends nothing and leaves last_status_ as it was, so the next beat builds the
  // text again.
  if (text != status_) sendStatus("", text, now);
}

void ServiceHeartbeat::stopping(const std::string& status) {
  if (stopped_) return;
  sendStatus("STOPPING=1\n", status, clock_.now());
  // Once set, beat and stopping return at once.
  stopped_ = true;
}

void ServiceHeartbeat::sendStatus(const std::string& head, const std::string& status,
                                  WallClock::Time now) {
  notifier_.notify(head + "STATUS=" + status);
  status_ = status;
  last_status_ = now;
}

}  // namespace tolmo
