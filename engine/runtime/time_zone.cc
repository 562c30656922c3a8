/*
 * Implements the local and UTC zones over the C library's reentrant conversions, each as a
 * function-local static created on first use. The offset helpers read a zone's calendar time back
 * as UTC with timegm. localZoneName looks at TZ and then at the /etc/localtime link.
 */
#include "engine/runtime/time_zone.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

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

time_t utcOffset(const TimeZone& zone, time_t seconds) {
  tm calendar = zone.toCalendar(seconds);
  // A zone three hours east turns 0 into 1970-01-01 03:00, which timegm reads as 10800.
  return timegm(&calendar) - seconds;
}

std::string utcOffsetText(time_t offset) {
  const time_t magnitude = offset < 0 ? -offset : offset;
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+',
                static_cast<int>(magnitude / 3600), static_cast<int>(magnitude / 60 % 60));
  return text;
}

std::string localZoneName() {
  const char* tz = std::getenv("TZ");
  if (tz != nullptr && *tz == ':') ++tz;
  if (tz != nullptr && *tz != '\0') return tz;
  std::error_code error;
  const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
  const std::string::size_type at = target.find("zoneinfo/");
  // 9 is the length of "zoneinfo/", so a link to /usr/share/zoneinfo/Europe/Moscow gives
  // "Europe/Moscow".
  if (!error && at != std::string::npos) return target.substr(at + 9);
  return "localtime";
}

bool hasOffsetChanges(const TimeZone& zone, time_t around) {
  const time_t first = utcOffset(zone, around - kOffsetCheckSpan);
  // Compares the offset at each hourly step after the first against the first one, and stops at
  // the first difference.
  for (time_t t = around - kOffsetCheckSpan + kOffsetCheckStep; t <= around + kOffsetCheckSpan;
       t += kOffsetCheckStep) {
    if (utcOffset(zone, t) != first) return true;
  }
  return false;
}

}  // namespace tolmo
