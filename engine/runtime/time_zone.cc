#include "engine/runtime/time_zone.h"

namespace tolmo {
namespace {

class LocalTimeZone : public TimeZone {
 public:
  tm toCalendar(time_t seconds) const override {
    tm result{};
    localtime_r(&seconds, &result);
    return result;
  }
  time_t toSeconds(tm& t) const override { return mktime(&t); }
};

class UtcTimeZone : public TimeZone {
 public:
  tm toCalendar(time_t seconds) const override {
    tm result{};
    gmtime_r(&seconds, &result);
    return result;
  }
  time_t toSeconds(tm& t) const override { return timegm(&t); }
};

}  // namespace

const TimeZone& localTimeZone() {
  static const LocalTimeZone zone;
  return zone;
}

const TimeZone& utcTimeZone() {
  static const UtcTimeZone zone;
  return zone;
}

namespace {

time_t offsetFromUtc(const TimeZone& zone, time_t seconds) {
  tm calendar = zone.toCalendar(seconds);
  return timegm(&calendar) - seconds;
}

}  // namespace

bool hasOffsetChanges(const TimeZone& zone, time_t around) {
  const time_t first = offsetFromUtc(zone, around - kOffsetCheckSpan);
  for (time_t t = around - kOffsetCheckSpan + kOffsetCheckStep; t <= around + kOffsetCheckSpan;
       t += kOffsetCheckStep) {
    if (offsetFromUtc(zone, t) != first) return true;
  }
  return false;
}

}  // namespace tolmo
