/*
 * Builds UTC times for tests: timegm turns broken-down fields into seconds without using the local
 * time zone, and calendar converts those seconds back with gmtime_r so that week day and day of
 * the year are filled in.
 */
#include "tests/support/calendar.h"

namespace tolmo {
namespace test {

time_t utcSeconds(int year, int month, int day, int hour, int minute, int second) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

tm calendar(int year, int month, int day, int hour, int minute, int second) {
  const time_t seconds = utcSeconds(year, month, day, hour, minute, second);
  tm t{};
  gmtime_r(&seconds, &t);
  return t;
}

timespec utcStamp(int year, int month, int day, int hour, int minute, int second,
                  long nanoseconds) {
  return timespec{utcSeconds(year, month, day, hour, minute, second), nanoseconds};
}

}  // namespace test
}  // namespace tolmo
