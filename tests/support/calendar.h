// Calendar times for tests, all in UTC so that no test depends on the machine's time zone: a
// broken-down time, its seconds since 1970, and an input record's time stamp.
#ifndef TOLMO_TESTS_SUPPORT_CALENDAR_H_
#define TOLMO_TESTS_SUPPORT_CALENDAR_H_

#include <ctime>

namespace tolmo {
namespace test {

// The calendar time as the clock holds it after converting the UTC seconds (week day, day of
// the year filled in).
tm calendar(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
time_t utcSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
timespec utcStamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                  long nanoseconds = 0);

}  // namespace test
}  // namespace tolmo

#endif  // TOLMO_TESTS_SUPPORT_CALENDAR_H_
