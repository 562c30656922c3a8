// Counts the records taken and the alarms raised in each hour of record time (the hours of the
// engine's zone). An hour is over when a record of a later hour is taken; the hour the engine
// ends in is over with its last record. Hours without a record have no tally. The zone is not
// owned and must outlive the count.
#ifndef TOLMO_ENGINE_SERVICE_RECORD_HOURS_H_
#define TOLMO_ENGINE_SERVICE_RECORD_HOURS_H_

#include <ctime>
#include <optional>

#include "engine/runtime/time_zone.h"
#include "engine/service/service_lines.h"

namespace tolmo {

class RecordHours {
 public:
  explicit RecordHours(const TimeZone& zone);

  // A record is taken, at a time later than the one before: the tally of the hour it ends, if
  // it begins another.
  std::optional<HourTally> taken(const timespec& record);
  // An alarm is raised by the last record taken.
  void alarmRaised();
  // The engine ends: the tally of the hour of the last record taken, once.
  std::optional<HourTally> end();

 private:
  void begin(time_t seconds);

  const TimeZone& zone_;
  std::optional<HourTally> hour_;
  time_t hour_end_ = 0;  // the first second of the next hour
  time_t last_ = 0;      // the last record taken
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_RECORD_HOURS_H_
