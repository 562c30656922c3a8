/*
 * taken starts a new tally when there is none or the record reaches hour_end_, returning the tally
 * it ended. end stamps the tally with the calendar time of the last record and clears it, so a
 * second call returns nothing.
 */
#include "engine/service/record_hours.h"

#include <utility>

namespace tolmo {

RecordHours::RecordHours(const TimeZone& zone) : zone_(zone) {}

std::optional<HourTally> RecordHours::taken(const timespec& record) {
  std::optional<HourTally> ended;
  if (!hour_ || record.tv_sec >= hour_end_) {
    ended = end();
    begin(record.tv_sec);
  }
  last_ = record.tv_sec;
  ++hour_->records;
  return ended;
}

void RecordHours::alarmRaised() {
  if (hour_) ++hour_->alarms;
}

std::optional<HourTally> RecordHours::end() {
  if (hour_) hour_->last = zone_.toCalendar(last_);
  return std::exchange(hour_, std::nullopt);
}

void RecordHours::begin(time_t seconds) {
  tm start = zone_.toCalendar(seconds);
  start.tm_min = 0;
  start.tm_sec = 0;
  tm next = start;
  ++next.tm_hour;
  next.tm_isdst = -1;
  hour_end_ = zone_.toSeconds(next);
  // The hour repeated when daylight saving ends would otherwise end before it begins.
  if (hour_end_ <= seconds) hour_end_ = seconds - seconds % 3600 + 3600;
  hour_ = HourTally{start, start, 0, 0};
}

}  // namespace tolmo
