/*
 * Keeps the warning schedule in three fields: since_ is the last record or the start, next_ is the
 * quiet time at which a warning is due, and warned_ is the last time warned. taken() reports
 * warned_ and then restarts all three through start().
 */
#include "engine/service/no_data_watch.h"

namespace tolmo {

NoDataWatch::NoDataWatch(std::chrono::seconds after) : after_(after), next_(after) {}

void NoDataWatch::start(WallClock::Time now) {
  since_ = now;
  next_ = after_;
  warned_.reset();
}

std::optional<std::chrono::seconds> NoDataWatch::taken(WallClock::Time now) {
  std::optional<std::chrono::seconds> quiet;
  if (warned_ && since_) quiet = std::chrono::duration_cast<std::chrono::seconds>(now - *since_);
  start(now);
  return quiet;
}

std::optional<std::chrono::seconds> NoDataWatch::due(WallClock::Time now) {
  if (after_.count() <= 0 || !since_) return std::nullopt;
  const auto quiet = std::chrono::duration_cast<std::chrono::seconds>(now - *since_);
  if (quiet < next_) return std::nullopt;
  warned_ = quiet;
  // With 300 seconds set, a due() at 305 warns with 305, and the next warning comes at 3905.
  next_ = quiet + kRepeat;
  return quiet;
}

}  // namespace tolmo
