// Watches the wall clock for records that stay away: a warning is due once no record has been
// taken for the time set (counted from the last record, or from the start), then once an hour
// while none comes; the next record taken ends it. It only keeps time: the caller words the
// lines (service_lines.h). A time of zero switches it off.
#ifndef TOLMO_ENGINE_SERVICE_NO_DATA_WATCH_H_
#define TOLMO_ENGINE_SERVICE_NO_DATA_WATCH_H_

#include <chrono>
#include <optional>

#include "engine/service/wall_clock.h"

namespace tolmo {

class NoDataWatch {
 public:
  // How long a warning repeated while no record comes waits after the one before.
  static constexpr std::chrono::seconds kRepeat{3600};

  explicit NoDataWatch(std::chrono::seconds after);

  // The engine is ready for records: the time counts from now.
  void start(WallClock::Time now);
  // A record was taken. When a warning was due before it: how long none had come.
  std::optional<std::chrono::seconds> taken(WallClock::Time now);
  // When a warning is due now: how long no record has come (whole seconds). Each is due once.
  std::optional<std::chrono::seconds> due(WallClock::Time now);
  // The time the last warning named, while no record has come since it.
  std::optional<std::chrono::seconds> standing() const { return warned_; }

 private:
  std::chrono::seconds after_;
  std::optional<WallClock::Time> since_;  // the last record taken, or the start
  std::chrono::seconds next_;             // how long after `since_` the next warning is due
  std::optional<std::chrono::seconds> warned_;
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_NO_DATA_WATCH_H_
