/*
 * Passes every observer call on to the inner observer, when there is one, before doing its own
 * work. The clock is read once at construction, so the first running-day write comes a whole
 * interval after the start.
 */
#include "engine/service/running_day.h"

#include <utility>

namespace tolmo {

RunningDay::RunningDay(DayWriter& days, const ModuleList& modules, time_t interval,
                       CycleObserver* inner, Clock clock)
    : days_(days),
      modules_(modules),
      interval_(interval),
      inner_(inner),
      clock_(std::move(clock)),
      last_(clock_()) {}

void RunningDay::beforeFirst(const CTolmoInput& first) {
  if (inner_ != nullptr) inner_->beforeFirst(first);
}

std::optional<timespec> RunningDay::resumedAfter() const {
  return inner_ != nullptr ? inner_->resumedAfter() : std::nullopt;
}

void RunningDay::received(const CTolmoInput& input) {
  if (inner_ != nullptr) inner_->received(input);
}

void RunningDay::completed(const CTolmoInput& input) {
  if (inner_ != nullptr) inner_->completed(input);
  // A zero or negative interval only forwards calls.
  if (interval_ <= 0) return;
  const time_t now = clock_();
  // A clock that goes back makes the difference negative, so nothing is written until it has moved
  // past last_ by the interval again.
  if (now - last_ < interval_) return;
  last_ = now;
  days_.writeRunning(modules_);
}

}  // namespace tolmo
