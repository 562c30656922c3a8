// Test-side helpers of the pulsation tests: the settings restored after each test, an
// independent little-endian encoder for expected day-data bytes, and calendar times in UTC.
#ifndef TOLMO_TESTS_PULSATION_PULSE_TEST_SUPPORT_H_
#define TOLMO_TESTS_PULSATION_PULSE_TEST_SUPPORT_H_

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/runtime/Settings.h"

namespace tolmo {

namespace pulse_test {

// Restores the global settings when the test ends, so no test sees another's values.
class SettingsGuard {
 public:
  SettingsGuard() : saved_(g_Settings) {}
  ~SettingsGuard() { g_Settings = saved_; }

 private:
  CSettings saved_;
};

// Calendar conversions of the day data and the clock follow the local time zone.
inline void UseUtc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

// A calendar time as the clock gives it (UTC), with the weekday and day of year filled in.
inline tm Calendar(int year, int month, int day, int hour, int minute, int second) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  const time_t seconds = timegm(&t);
  gmtime_r(&seconds, &t);
  return t;
}

inline timespec Stamp(int year, int month, int day, int hour, int minute, int second) {
  tm t = Calendar(year, month, day, hour, minute, second);
  return timespec{timegm(&t), 0};
}

// Builds expected bytes field by field, least significant byte first.
class Bytes {
 public:
  Bytes& i32(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((bits >> (8 * i)) & 0xff);
    return *this;
  }
  Bytes& f64(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>((bits >> (8 * i)) & 0xff);
    return *this;
  }
  Bytes& text(const std::string& raw) {
    bytes_ += raw;
    return *this;
  }
  // A pulsation task's day-data block: head (kind 1, task number, two values per sample),
  // point count and points (kind, second, value, 0.0), record count and records.
  Bytes& head(int32_t number) { return i32(1).i32(number).i32(2); }
  Bytes& count(int32_t n) { return i32(n); }
  Bytes& point(int32_t kind, int32_t second, double value) {
    return i32(kind).i32(second).f64(value).f64(0.0);
  }
  Bytes& record(int32_t second, double value1, double value2) {
    return i32(second).f64(value1).f64(value2);
  }
  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace pulse_test

}  // namespace tolmo

#endif  // TOLMO_TESTS_PULSATION_PULSE_TEST_SUPPORT_H_
