// Conversions between seconds since 1970 and calendar time in one time zone. The engine's days,
// report times and file names come from its clock's zone, which is handed to the clock so that
// tests choose a zone without touching the process environment. Nothing fails.
#ifndef TOLMO_ENGINE_RUNTIME_TIME_ZONE_H_
#define TOLMO_ENGINE_RUNTIME_TIME_ZONE_H_

#include <ctime>
#include <string>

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

// How far either side of a given time hasOffsetChanges looks (two years, leap days included),
// and how often it takes the offset.
constexpr time_t kOffsetCheckSpan = 2 * 366 * 86400;
constexpr time_t kOffsetCheckStep = 3600;

// Whether the zone's offset from UTC changes (daylight saving, or a new standard offset)
// anywhere from `around - kOffsetCheckSpan` to `around + kOffsetCheckSpan`: the offsets at
// every kOffsetCheckStep from the first to the last are compared. The offset at a time is
// its calendar time in the zone read as UTC, less the time itself.
bool hasOffsetChanges(const TimeZone& zone, time_t around);

// The zone's offset from UTC at `seconds`, in seconds east of Greenwich.
time_t utcOffset(const TimeZone& zone, time_t seconds);

// An offset as ISO 8601 writes it: "+00:00", "+03:00", "-05:30".
std::string utcOffsetText(time_t offset);

// The name of the process's local zone: TZ without a leading ':' when it is set and not empty,
// else the zone /etc/localtime links to ("Europe/Moscow"), else "localtime".
std::string localZoneName();

// What the engine prints once at start when the local zone has offset changes around the
// current time: its days follow the local calendar, so a day with an hour repeated or left
// out would shift the running histories.
constexpr char kDaylightSavingWarning[] =
    "warning: the local time zone changes its offset from UTC (daylight saving): a backward "
    "hour would shift every integrator history by a day; run the engine with TZ=UTC or in a "
    "zone without daylight saving";

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_TIME_ZONE_H_
