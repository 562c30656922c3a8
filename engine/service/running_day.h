// Keeps the running day in sight: after a record's cycle, once at least `interval` seconds of
// wall clock have passed since the engine started or since the last time, the day writer
// writes the open day as it would be if it ended now (the sink's running-day files). It stands
// between the cycle and another observer (the crash recovery), which sees every call first.
#ifndef TOLMO_ENGINE_SERVICE_RUNNING_DAY_H_
#define TOLMO_ENGINE_SERVICE_RUNNING_DAY_H_

#include <ctime>
#include <functional>
#include <optional>

#include "engine/service/engine_loop.h"

namespace tolmo {

class RunningDay : public CycleObserver {
 public:
  using Clock = std::function<time_t()>;

  // An interval of 0 writes nothing. `inner` may be null. All must outlive the running day.
  RunningDay(
      DayWriter& days, const ModuleList& modules, time_t interval, CycleObserver* inner,
      Clock clock = [] { return std::time(nullptr); });

  void beforeFirst(const CTolmoInput& first) override;
  std::optional<timespec> resumedAfter() const override;
  void received(const CTolmoInput& input) override;
  void completed(const CTolmoInput& input) override;

 private:
  DayWriter& days_;
  const ModuleList& modules_;
  time_t interval_;
  CycleObserver* inner_;
  Clock clock_;
  time_t last_;  // when the running day was last written, or the engine started
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_RUNNING_DAY_H_
