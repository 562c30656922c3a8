// A day sink that keeps every day's files as strings, for tests of what the engine writes
// without touching the disk. Days are kept in the order they were opened; a day opened again
// (a date seen before) starts a new entry, as a restart's files would start empty. The calls
// that open, close and retry are logged in their order.
#ifndef TOLMO_TESTS_SUPPORT_STRING_DAY_SINK_H_
#define TOLMO_TESTS_SUPPORT_STRING_DAY_SINK_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/service/day_sink.h"

namespace tolmo {
namespace test {

class StringDaySink : public DaySink {
 public:
  struct Day {
    std::string date;  // "YYYY-MM-DD"
    std::string report;
    std::string data;
    bool closed = false;
  };

  void openDay(const tm& date, std::string_view data_head) override;
  void append(DayFile file, std::string bytes) override;
  void closeDay() override;
  void retryPending() override;

  const std::vector<Day>& days() const { return days_; }
  // "open YYYY-MM-DD", "close" (of an open day), "retry".
  const std::vector<std::string>& calls() const { return calls_; }
  // The last day opened with that date; fails the calling test when there is none.
  const Day& day(const std::string& date) const;

 private:
  std::vector<Day> days_;
  std::vector<std::string> calls_;
  bool open_ = false;
};

}  // namespace test
}  // namespace tolmo

#endif  // TOLMO_TESTS_SUPPORT_STRING_DAY_SINK_H_
