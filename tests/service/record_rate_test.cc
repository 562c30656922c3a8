// Records per second over the last minute of wall clock, counted per whole second.
#include "engine/service/record_rate.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolmo {
namespace {

// One record in each second from `first` to `last`.
std::vector<time_t> everySecond(time_t first, time_t last) {
  std::vector<time_t> seconds;
  for (time_t s = first; s <= last; ++s) seconds.push_back(s);
  return seconds;
}

TEST(RecordRate, CountsTheLastMinuteOrTheTimeSinceTheStart) {
  const struct {
    const char* name;
    std::vector<time_t> records;  // the second of each record
    time_t now;
    time_t start;
    double expected;
  } cases[] = {
      {"none", {}, 1000, 900, 0},
      {"one a second for two minutes", everySecond(1000, 1119), 1119, 1000, 1},
      {"one a second for ten seconds since the start", everySecond(1000, 1009), 1009, 1000, 1},
      {"a burst of 300 in the start's second", std::vector<time_t>(300, 1000), 1000, 1000, 300},
      {"the same burst 10 s later", std::vector<time_t>(300, 1000), 1009, 1000, 30},
      {"the burst a minute ago is gone", std::vector<time_t>(300, 1000), 1060, 900, 0},
      {"59 s ago still counts", {1001, 1001, 1001}, 1060, 900, 0.05},
      {"a later second than now does not count", {1061}, 1060, 900, 0},
      {"a second before the start does not count", {999, 1000}, 1000, 1000, 1},
      {"a slot reused by a later second", {1000, 1060, 1060}, 1060, 900, 2.0 / 60},
  };
  for (const auto& c : cases) {
    RecordRate rate;
    for (time_t second : c.records) rate.add(second);
    EXPECT_DOUBLE_EQ(c.expected, rate.perSecond(c.now, c.start)) << c.name;
  }
}

}  // namespace
}  // namespace tolmo
