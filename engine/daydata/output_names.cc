/*
 * Builds and parses the names of month folders, day files and chart folders from the unit stem,
 * the date digits, the TolmoT mark, an optional running mark, an extension and an optional copy
 * number. The parsers consume a string_view from its front with takePrefix and takeDigits, any
 * failed step giving nullopt for the whole name, and accept a name only when nothing is left over,
 * so a builder's output parses back to its date and kind.
 */
#include "engine/daydata/output_names.h"

#include <cstdio>

namespace tolmo {

namespace {

constexpr std::string_view kTolmoMark = "_TolmoT";
constexpr std::string_view kReportExtension = ".tol";
constexpr std::string_view kDataExtension = ".dat";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of the `count` digits at the front of `text`, taken off it; nothing when they are
// not all digits.
std::optional<int> takeDigits(std::string_view& text, std::size_t count) {
  // A text shorter than `count` fails; "0307" with count 2 gives 3 and leaves "07".
  if (text.size() < count) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  // The view is shortened only on success, so a failed take leaves it as it was.
  text.remove_prefix(count);
  return value;
}

bool takePrefix(std::string_view& text, std::string_view prefix) {
  // substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
  // of throwing.
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 is a leap year, 1900 is not; takeStem has checked the month is 1 to 12
  // before this indexes kDays.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "brk1_YYYY_MM" (and "_DD" with `with_day`, a day the month has) at the front of `text`, taken
// off it.
std::optional<NameDate> takeStem(std::string_view& text, bool with_day) {
  NameDate date;
  if (!takePrefix(text, kUnitStem) || !takePrefix(text, "_")) return std::nullopt;
  const auto year = takeDigits(text, 4);
  if (!year || !takePrefix(text, "_")) return std::nullopt;
  const auto month = takeDigits(text, 2);
  // The month is checked before it is stored, so daysInMonth is never called with a month outside
  // 1 to 12.
  if (!month || *month < 1 || *month > 12) return std::nullopt;
  date.year = *year;
  date.month = *month;
  if (!with_day) return date;
  if (!takePrefix(text, "_")) return std::nullopt;
  const auto day = takeDigits(text, 2);
  // The day is checked against that month's length: "brk1_2013_02_29" fails since 2013 has 28 days
  // in February.
  if (!day || *day < 1 || *day > daysInMonth(date.year, date.month)) return std::nullopt;
  date.day = *day;
  return date;
}

// A copy's number: a positive decimal without leading zero.
std::optional<int> copyNumber(std::string_view text) {
  // At most nine digits keeps the value below the int limit; a leading zero is refused, so "0" and
  // "01" both fail, as does an empty text.
  if (text.empty() || text.size() > 9 || text[0] == '0') return std::nullopt;
  std::string_view rest = text;
  // A copy of the view is passed because takeDigits shortens its argument; all the digits must be
  // taken.
  return takeDigits(rest, text.size());
}

std::string extension(DayFileKind kind) {
  return std::string(kind == DayFileKind::kReport ? kReportExtension : kDataExtension);
}

}  // namespace

std::string monthFolderName(const tm& date) {
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0: tm_year 112 and tm_mon 2 give "brk1_2012_03".
  std::snprintf(name, sizeof name, "%s_%04d_%02d", kUnitStem, date.tm_year + 1900, date.tm_mon + 1);
  return name;
}

std::string dayStem(const tm& date) {
  return dayStem(NameDate{date.tm_year + 1900, date.tm_mon + 1, date.tm_mday});
}

std::string dayStem(const NameDate& date) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%04d_%02d_%02d", kUnitStem, date.year, date.month, date.day);
  return name;
}

std::string isoDate(const NameDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string dayFileName(const std::string& stem, DayFileKind kind, bool running) {
  return stem + std::string(kTolmoMark) + (running ? kRunningMark : "") + extension(kind);
}

std::string runningName(const std::string& day_file_name) {
  // The last dot is taken, so "x_TolmoT.dat" becomes "x_TolmoT.running.dat"; a name without a dot
  // gets the mark at its end.
  const std::size_t dot = day_file_name.rfind('.');
  if (dot == std::string::npos) return day_file_name + kRunningMark;
  return day_file_name.substr(0, dot) + kRunningMark + day_file_name.substr(dot);
}

std::string copyName(const std::string& name, int n) { return name + "." + std::to_string(n); }

std::optional<DayFileName> parseDayFileName(std::string_view name) {
  DayFileName parsed;
  const auto date = takeStem(name, true);
  if (!date || !takePrefix(name, kTolmoMark)) return std::nullopt;
  parsed.date = *date;
  // The running mark is optional; without it the view is unchanged and the extension is tried
  // next.
  parsed.running = takePrefix(name, kRunningMark);
  if (takePrefix(name, kReportExtension)) {
    parsed.kind = DayFileKind::kReport;
  } else if (takePrefix(name, kDataExtension)) {
    parsed.kind = DayFileKind::kData;
  } else {
    return std::nullopt;
  }
  if (name.empty()) return parsed;
  // After the extension only a copy suffix may follow, and never after a running mark: ".dat.1"
  // gives copy 1, while ".dat.01" and ".datx" give nothing.
  if (parsed.running || !takePrefix(name, ".")) return std::nullopt;
  const auto copy = copyNumber(name);
  if (!copy) return std::nullopt;
  parsed.copy = *copy;
  return parsed;
}

std::optional<NameDate> parseMonthFolderName(std::string_view name) {
  const auto date = takeStem(name, false);
  if (!date || !name.empty()) return std::nullopt;
  return date;
}

std::optional<ChartsFolderName> parseChartsFolderName(std::string_view name) {
  const auto date = takeStem(name, true);
  if (!date) return std::nullopt;
  // What follows the date must be exactly one of the two suffixes, nothing more.
  if (name == kChartsSuffix) return ChartsFolderName{*date, false};
  if (name == kRunningChartsSuffix) return ChartsFolderName{*date, true};
  return std::nullopt;
}

}  // namespace tolmo
