/*
 * Turns a start-time text into seconds since 1970: matchesLayout checks the character shape,
 * number reads each fixed-width field, and the range check, using daysInMonth for leap years,
 * refuses impossible dates before timegm converts.
 */
#include "tools/sample_start_time.h"

#include <cstddef>

namespace tolmo {

namespace {

// 'd' stands for one ASCII digit, every other character for itself.
constexpr std::string_view kLayout = "dddd-dd-ddTdd:dd:dd";
constexpr int kFirstYear = 1970;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool matchesLayout(std::string_view text) {
  if (text.size() != kLayout.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // A 'd' in the layout needs a digit; every other layout character must appear literally, so
    // '-', 'T' and ':' sit at fixed positions.
    if (kLayout[i] == 'd' ? !isDigit(text[i]) : text[i] != kLayout[i]) return false;
  }
  return true;
}

// The digits at [at, at + width), which matchesLayout has checked.
int number(std::string_view text, size_t at, size_t width) {
  int value = 0;
  // Example: "2013" at 0 with width 4 goes 2, 20, 201, 2013.
  for (size_t i = at; i < at + width; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Only February of a leap year leaves the table: 2000 gets 29, 1900 gets 28.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<time_t> parseSampleStartTime(std::string_view text) {
  if (!matchesLayout(text)) return std::nullopt;
  const int year = number(text, 0, 4);
  const int month = number(text, 5, 2);
  const int day = number(text, 8, 2);
  const int hour = number(text, 11, 2);
  const int minute = number(text, 14, 2);
  const int second = number(text, 17, 2);
  // No test for values below zero is needed, since every field holds digits only.
  if (year < kFirstYear || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  date.tm_hour = hour;
  date.tm_min = minute;
  date.tm_sec = second;
  return timegm(&date);  // every field in range: nothing is carried over
}

}  // namespace tolmo
