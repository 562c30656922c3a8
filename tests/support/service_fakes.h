// A service manager and a wall clock for in-process tests of what the engine tells them: the
// notifier keeps every message and hands out the watchdog interval it was given; the clock
// moves only when a test moves it.
#ifndef TOLMO_TESTS_SUPPORT_SERVICE_FAKES_H_
#define TOLMO_TESTS_SUPPORT_SERVICE_FAKES_H_

#include <chrono>
#include <string>
#include <vector>

#include "engine/service/service_notifier.h"
#include "engine/service/wall_clock.h"

namespace tolmo {
namespace test {

class RecordingNotifier : public ServiceNotifier {
 public:
  explicit RecordingNotifier(std::chrono::microseconds watchdog = std::chrono::microseconds(0))
      : watchdog_(watchdog) {}
  void notify(const std::string& state) override { messages.push_back(state); }
  std::chrono::microseconds watchdogInterval() const override { return watchdog_; }

  std::vector<std::string> messages;  // in the order sent

 private:
  std::chrono::microseconds watchdog_;
};

class FakeWallClock : public WallClock {
 public:
  Time now() const override { return now_; }
  void advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  Time now_{};
};

}  // namespace test
}  // namespace tolmo

#endif  // TOLMO_TESTS_SUPPORT_SERVICE_FAKES_H_
