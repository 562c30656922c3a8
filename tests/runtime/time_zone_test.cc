/*
 * Checks hasOffsetChanges, which tells whether a zone's UTC offset differs anywhere among hourly
 * samples from kOffsetCheckSpan before a time to kOffsetCheckSpan after it, and checks the wording
 * of kDaylightSavingWarning. SteppingZone gives a zone with one known step. ScopedTz sets the
 * process TZ so that localTimeZone() can be checked against real zones. Those real-zone cases are
 * skipped when their zone file is absent.
 */
#include "engine/runtime/time_zone.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <optional>
#include <string>

#include "tests/support/calendar.h"

namespace tolmo {

namespace {

using test::utcSeconds;

// A zone whose offset from UTC steps from `before` to `after` seconds east at `change`.
class SteppingZone : public TimeZone {
 public:
  SteppingZone(long before, long after, time_t change)
      : before_(before), after_(after), change_(change) {}
  tm toCalendar(time_t seconds) const override {
    // Shifts the instant by the offset in force at it, the later one from change_ on, and lets the
    // UTC zone split the shifted seconds into calendar fields.
    return utcTimeZone().toCalendar(seconds + (seconds < change_ ? before_ : after_));
  }
  time_t toSeconds(tm& t) const override {
    const time_t local = utcTimeZone().toSeconds(t);
    // Reads the fields as UTC seconds, then tries the earlier offset first. With before_ 3600 and
    // change_ C, wall time C+1800 gives C-1800, which lies before the change, so it is kept;
    // otherwise the later offset is taken off.
    return local - before_ < change_ ? local - before_ : local - after_;
  }

 private:
  long before_;
  long after_;
  time_t change_;
};

// Sets TZ for the process until it goes, then puts back what was there.
class ScopedTz {
 public:
  explicit ScopedTz(const char* zone) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // tzset makes the C library read the new TZ now, so local conversions made during the case use
    // it.
    tzset();
  }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;
  ~ScopedTz() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

bool zoneFileExists(const std::string& zone) {
  const char* dir = getenv("TZDIR");
  // TZDIR, when set, replaces the usual zone directory; only the file's existence is checked, not
  // its contents.
  const std::string path = std::string(dir ? dir : "/usr/share/zoneinfo") + "/" + zone;
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Offsets are compared from kOffsetCheckSpan before the given time to kOffsetCheckSpan after
// it, every hour. The stepping zones change from +1 h to +2 h at `change`.
TEST(TimeZoneOffsets, ChangesAreFoundWithinTheSpanAroundTheTime) {
  const time_t change = utcSeconds(2020, 3, 29, 1);
  const time_t span = kOffsetCheckSpan;
  const SteppingZone stepping(3600, 7200, change);
  const SteppingZone fixed(10800, 10800, change);
  struct Case {
    const char* name;
    const TimeZone* zone;
    const char* tz;  // the local zone's TZ for the case, or none
    time_t around;
    bool expected;
  } cases[] = {
      {"UTC", &utcTimeZone(), nullptr, change, false},
      {"fixed +3 h", &fixed, nullptr, change, false},
      {"change at the time", &stepping, nullptr, change, true},
      {"change two years before", &stepping, nullptr, change + 2 * 365 * 86400, true},
      {"change two years after", &stepping, nullptr, change - 2 * 365 * 86400, true},
      {"change a second after the first time looked at", &stepping, nullptr, change + span - 1,
       true},
      {"change at the first time looked at", &stepping, nullptr, change + span, false},
      {"change at the last time looked at", &stepping, nullptr, change - span, true},
      {"change a second after the last time looked at", &stepping, nullptr, change - span - 1,
       false},
      {"local zone, TZ=UTC", &localTimeZone(), "UTC", utcSeconds(2024, 1, 1), false},
      {"local zone, TZ=Europe/Berlin", &localTimeZone(), "Europe/Berlin", utcSeconds(2024, 1, 1),
       true},
      {"local zone, TZ=Asia/Tokyo", &localTimeZone(), "Asia/Tokyo", utcSeconds(2024, 1, 1), false},
  };
  std::string missing;
  for (const Case& c : cases) {
    if (c.tz == nullptr) {
      EXPECT_EQ(hasOffsetChanges(*c.zone, c.around), c.expected) << c.name;
      continue;
    }
    // UTC runs without looking for a file. A missing zone only records its name, so the remaining
    // cases still run.
    if (c.tz != std::string("UTC") && !zoneFileExists(c.tz)) {
      missing += std::string(" ") + c.tz;
      continue;
    }
    const ScopedTz tz(c.tz);
    EXPECT_EQ(hasOffsetChanges(*c.zone, c.around), c.expected) << c.name;
  }
  if (!missing.empty()) {
    // The skip comes after the loop, so every case that has a file is checked before the test is
    // marked skipped.
    GTEST_SKIP() << "no zone file for" << missing << ": those cases were not checked";
  }
}

TEST(TimeZoneOffsets, WarningIsOneLine) {
  const std::string warning = kDaylightSavingWarning;
  EXPECT_EQ(warning.find('\n'), std::string::npos);
  EXPECT_NE(warning.find("daylight saving"), std::string::npos);
  EXPECT_NE(warning.find("TZ=UTC"), std::string::npos);
}

}  // namespace

}  // namespace tolmo
