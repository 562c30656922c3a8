// The records taken per second over the last minute of wall clock, counted per whole second:
// sixty counters, one per second of the minute, so that a fast replay costs no more than one
// record a second.
#ifndef TOLMO_ENGINE_SERVICE_RECORD_RATE_H_
#define TOLMO_ENGINE_SERVICE_RECORD_RATE_H_

#include <array>
#include <cstdint>
#include <ctime>

namespace tolmo {

class RecordRate {
 public:
  static constexpr int kWindowSeconds = 60;

  // A record taken in the wall-clock second `second`.
  void add(time_t second);
  // The records of the seconds (now - 60, now] over those seconds; when `start` (the second the
  // count began) lies within them, over the seconds from it to now, both included. Seconds
  // before `start` or after `now` count nothing.
  double perSecond(time_t now, time_t start) const;

 private:
  struct Second {
    time_t second = 0;
    uint64_t records = 0;
  };
  std::array<Second, kWindowSeconds> seconds_{};
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_RECORD_RATE_H_
