// The wall clock as the service's timers read it (the keep-alive, the status, the warning of
// records that stay away): monotonic, so that a clock set back or ahead never makes a pause
// look shorter or longer. Tests move a clock of their own by hand.
#ifndef TOLMO_ENGINE_SERVICE_WALL_CLOCK_H_
#define TOLMO_ENGINE_SERVICE_WALL_CLOCK_H_

#include <chrono>

namespace tolmo {

class WallClock {
 public:
  using Time = std::chrono::steady_clock::time_point;
  virtual ~WallClock() = default;
  // Only the differences between two readings mean anything.
  virtual Time now() const = 0;
};

// The system's monotonic clock.
const WallClock& steadyWallClock();

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_WALL_CLOCK_H_
