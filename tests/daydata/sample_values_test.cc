// The values of a day sample: kept in the sample up to two, on the heap beyond, and copied,
// re-assigned and resized across that border without losing or mixing a value.
#include <gtest/gtest.h>

#include <vector>

#include "engine/daydata/TolmoDumpData.h"

namespace tolmo {

namespace {

std::vector<double> Values(const SampleValues& values) {
  return std::vector<double>(values.begin(), values.end());
}

std::vector<double> Counting(std::size_t count, double first) {
  std::vector<double> values;
  for (std::size_t i = 0; i < count; ++i) values.push_back(first + static_cast<double>(i));
  return values;
}

// Every pair of sizes across the border of two: from one to the other by assignment and by
// copy, the source left as it was.
TEST(SampleValuesTest, AssignAndCopyAcrossEverySize) {
  for (std::size_t from = 0; from <= 4; ++from) {
    for (std::size_t to = 0; to <= 4; ++to) {
      const std::vector<double> before = Counting(from, 10.0);
      const std::vector<double> after = Counting(to, 20.0);
      SampleValues values(before.data(), before.size());
      ASSERT_EQ(before, Values(values)) << from;
      values.assign(after.data(), after.data() + after.size());
      EXPECT_EQ(after, Values(values)) << from << " -> " << to;
      const SampleValues source(before.data(), before.size());
      SampleValues copy(after.data(), after.size());
      copy = source;
      EXPECT_EQ(before, Values(copy)) << from << " <- " << to;
      EXPECT_EQ(before, Values(source));
      const SampleValues constructed(copy);
      EXPECT_EQ(before, Values(constructed));
    }
  }
}

// A part of its own values given back to a sample, on the heap and in place.
TEST(SampleValuesTest, AssignFromItsOwnValues) {
  const std::vector<double> five{1.0, 2.0, 3.0, 4.0, 5.0};
  struct Case {
    std::size_t first;
    std::size_t count;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {0, 5, {1.0, 2.0, 3.0, 4.0, 5.0}},  // the whole, onto itself
      {3, 2, {4.0, 5.0}},                 // from the heap into the sample
      {1, 3, {2.0, 3.0, 4.0}},            // a shorter run, still on the heap
      {4, 1, {5.0}},
  };
  for (const Case& c : cases) {
    SampleValues values(five.data(), five.size());
    values.assign(values.begin() + c.first, values.begin() + c.first + c.count);
    EXPECT_EQ(c.expected, Values(values)) << c.first << "+" << c.count;
  }
  const std::vector<double> two{7.0, 8.0};
  SampleValues inline_values(two.data(), two.size());
  inline_values.assign(inline_values.begin() + 1, inline_values.end());
  EXPECT_EQ(std::vector<double>{8.0}, Values(inline_values));
}

TEST(SampleValuesTest, ResizeKeepsTheValuesAndAddsZeros) {
  const std::vector<double> two{7.0, 8.0};
  SampleValues values(two.data(), two.size());
  values.resize(4);
  EXPECT_EQ((std::vector<double>{7.0, 8.0, 0.0, 0.0}), Values(values));
  values[3] = 9.0;
  values.resize(1);
  EXPECT_EQ(std::vector<double>{7.0}, Values(values));
  values.resize(0);
  EXPECT_TRUE(values.empty());
}

}  // namespace

}  // namespace tolmo
