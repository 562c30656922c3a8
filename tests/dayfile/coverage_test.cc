// How much of its day a task's samples cover: records missing where two kept samples lie further
// apart than the engine's longest interval between kept samples (600 s) plus one record interval,
// and no measurement from a NaN sample to the next; the gaps of 300 s or more listed; a task
// whose gaps take more than 1 % of its span incomplete.
#include "tools/dayfile/coverage.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace dayfile {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Sample {
  int32_t second;
  double value;
};

std::optional<Coverage> of(const std::vector<Sample>& samples) {
  std::vector<int32_t> seconds;
  std::vector<double> values;
  for (const Sample& sample : samples) {
    seconds.push_back(sample.second);
    values.push_back(sample.value);
    values.push_back(0.0);  // the second value of every engine task, never looked at
  }
  return coverageOf(2, seconds, values);
}

TEST(CoverageTest, GapsByTheThinningRulesAndNaN) {
  using Gaps = std::vector<std::pair<int32_t, int32_t>>;
  const struct {
    const char* name;
    std::vector<Sample> samples;
    int64_t gap_seconds;
    Gaps listed;
  } cases[] = {
      {"600 s after a record a second apart: kept, no gap", {{0, 1}, {1, 1}, {601, 2}}, 0, {}},
      {"602 s: records missing", {{0, 1}, {1, 1}, {603, 2}}, 602, {{1, 603}}},
      {"records 72 s apart: 672 s is still no gap", {{0, 1}, {72, 1}, {744, 2}}, 0, {}},
      {"a NaN holds until the next sample", {{0, 1}, {100, kNaN}, {200, 3}, {201, 3}}, 100, {}},
      {"a long NaN is listed", {{0, 1}, {1, kNaN}, {1201, 3}}, 1200, {{1, 1201}}},
      {"a NaN at the end stands for nothing yet", {{0, 1}, {1, 1}, {2, kNaN}}, 0, {}},
  };
  for (const auto& c : cases) {
    const std::optional<Coverage> coverage = of(c.samples);
    ASSERT_TRUE(coverage) << c.name;
    EXPECT_EQ(c.gap_seconds, coverage->gap_seconds) << c.name;
    EXPECT_EQ(c.listed, coverage->listed) << c.name;
  }
  EXPECT_FALSE(of({}));
}

// A full day kept as the engine keeps an unchanging value: 00:00:00, 00:00:01, then every 600 s,
// and 23:59:59; from 10:00:00 a NaN that holds until `back` (the samples between left out).
std::vector<Sample> dayWithNaN(int32_t back) {
  std::vector<Sample> samples = {{0, 1}, {1, 1}};
  for (int32_t second = 600; second < 86400; second += 600) {
    if (second == 36000) {
      samples.push_back({36000, kNaN});
      samples.push_back({back, 1});
      second = back / 600 * 600;
      continue;
    }
    samples.push_back({second, 1});
  }
  samples.push_back({86399, 1});
  return samples;
}

TEST(CoverageTest, MoreThanOnePercentOfTheSpanInGapsIsIncomplete) {
  // 20 minutes of NaN: 1200 / 86399 = 1.39 %; 14 minutes: 840 / 86399 = 0.97 %.
  const std::optional<Coverage> twenty = of(dayWithNaN(37200));
  ASSERT_TRUE(twenty);
  EXPECT_EQ(1200, twenty->gap_seconds);
  EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{36000, 37200}}), twenty->listed);
  EXPECT_NEAR(1200.0 / 86399, *twenty->gapShare(), 1e-12);
  EXPECT_FALSE(twenty->complete());
  const std::optional<Coverage> fourteen = of(dayWithNaN(36840));
  ASSERT_TRUE(fourteen);
  EXPECT_EQ(840, fourteen->gap_seconds);
  EXPECT_TRUE(fourteen->complete());
  const std::optional<Coverage> one = of({{500, kNaN}});
  ASSERT_TRUE(one);
  EXPECT_FALSE(one->gapShare());
  EXPECT_TRUE(one->complete());
}

}  // namespace
}  // namespace dayfile
