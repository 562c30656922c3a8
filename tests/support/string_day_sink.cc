/*
 * Records each call as strings. openDay adds a dated entry and logs it, append adds bytes to the
 * newest entry while a day is open, and closeDay marks that entry closed.
 */
#include "tests/support/string_day_sink.h"

#include <cstdio>
#include <stdexcept>

namespace tolmo {
namespace test {

void StringDaySink::openDay(const tm& date, std::string_view data_head) {
  // A day still open is closed first, logging "close" before the new "open".
  closeDay();
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                date.tm_mday);
  days_.push_back(Day{text, "", std::string(data_head), false});
  calls_.push_back(std::string("open ") + text);
  open_ = true;
}

void StringDaySink::append(DayFile file, std::string bytes) {
  // Bytes appended while no day is open are dropped.
  if (!open_) return;
  std::string& target = file == DayFile::kReport ? days_.back().report : days_.back().data;
  target.append(bytes.data(), bytes.size());
}

void StringDaySink::closeDay() {
  if (!open_) return;
  days_.back().closed = true;
  calls_.push_back("close");
  open_ = false;
}

void StringDaySink::retryPending() { calls_.push_back("retry"); }

const StringDaySink::Day& StringDaySink::day(const std::string& date) const {
  // Searching from the back makes the latest entry of a repeated date win.
  for (auto it = days_.rbegin(); it != days_.rend(); ++it) {
    if (it->date == date) return *it;
  }
  throw std::out_of_range("no day " + date + " in the sink");
}

}  // namespace test
}  // namespace tolmo
