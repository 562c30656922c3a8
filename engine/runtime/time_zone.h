// Conversions between seconds since 1970 and calendar time in one time zone. The engine's days,
// report times and file names come from its clock's zone, which is handed to the clock so that
// tests choose a zone without touching the process environment. Nothing fails.
#ifndef TOLMO_ENGINE_RUNTIME_TIME_ZONE_H_
#define TOLMO_ENGINE_RUNTIME_TIME_ZONE_H_

#include <ctime>

namespace tolmo {

class TimeZone {
 public:
  virtual ~TimeZone() = default;
  // The calendar time of `seconds` in this zone.
  virtual tm toCalendar(time_t seconds) const = 0;
  // The seconds since 1970 of calendar time `t` in this zone; normalises `t` in place (fields
  // out of range carried over, day of week and of year filled in).
  virtual time_t toSeconds(tm& t) const = 0;
};

// The process's local zone (localtime_r and mktime), the zone of the running engine.
const TimeZone& localTimeZone();
// Coordinated universal time, a zone without offset or daylight-saving changes.
const TimeZone& utcTimeZone();

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_TIME_ZONE_H_
