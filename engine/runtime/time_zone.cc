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

}  // namespace tolmo
