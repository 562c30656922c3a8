/*
 * Hands out one shared steady-clock WallClock, built on first use and never replaced.
 */
#include "engine/service/wall_clock.h"

namespace tolmo {
namespace {

class SteadyWallClock : public WallClock {
 public:
  Time now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const WallClock& steadyWallClock() {
  static const SteadyWallClock clock;
  return clock;
}

}  // namespace tolmo
