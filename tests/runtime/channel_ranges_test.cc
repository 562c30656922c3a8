// The kind of every channel and its plausible range, and the README's table of them.
#include "engine/runtime/channel_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

// A plant tag names what it measures in the two letters after the system code: "CT" a
// temperature, "CP" a pressure ("11JEC11CT701", "10JEA10CP001").
TEST(ChannelKind, IsWhatTheTagMeasures) {
  for (int channel = 0; channel < kInputChannels; ++channel) {
    const std::string measured = std::string(kChannelTags[channel]).substr(7, 2);
    ASSERT_TRUE(measured == "CT" || measured == "CP") << kChannelTags[channel];
    EXPECT_EQ(measured == "CP" ? ChannelKind::kPressure : ChannelKind::kTemperature,
              channelKind(channel))
        << kChannelTags[channel];
  }
}

TEST(ChannelKindFacts, AreInKindOrderWithFiniteRanges) {
  for (int i = 0; i < kChannelKinds; ++i) {
    const ChannelKindFacts& facts = kChannelKindFacts[i];
    EXPECT_EQ(i, static_cast<int>(facts.kind)) << facts.name;
    EXPECT_TRUE(std::isfinite(facts.default_range.min)) << facts.name;
    EXPECT_TRUE(std::isfinite(facts.default_range.max)) << facts.name;
    EXPECT_LT(facts.default_range.min, facts.default_range.max) << facts.name;
  }
}

TEST(ChannelRanges, StartAtTheDefaultsAndChangeOneKindAtATime) {
  ChannelRanges ranges;
  EXPECT_EQ((ValueRange{-10.0, 400.0}), ranges.of(ChannelKind::kTemperature));
  EXPECT_EQ((ValueRange{0.0, 20.0}), ranges.of(ChannelKind::kPressure));
  EXPECT_EQ((ValueRange{0.0, 20.0}), ranges.ofChannel(loopPressureChannel(3)));
  EXPECT_EQ((ValueRange{-10.0, 400.0}), ranges.ofChannel(feedwaterTopChannel(1)));

  ranges.set(ChannelKind::kPressure, {1.0, 8.0});
  EXPECT_EQ((ValueRange{1.0, 8.0}), ranges.ofChannel(loopPressureChannel(1)));
  EXPECT_EQ((ValueRange{-10.0, 400.0}), ranges.ofChannel(hotLegChannel(1, 0)));
  EXPECT_NE(ChannelRanges(), ranges);
}

TEST(ValueRange, HoldsItsBoundsAndNothingBeyond) {
  const ValueRange range{-10.0, 400.0};
  EXPECT_TRUE(range.holds(-10.0));
  EXPECT_TRUE(range.holds(400.0));
  EXPECT_FALSE(range.holds(std::nextafter(400.0, 500.0)));
  EXPECT_FALSE(range.holds(std::nextafter(-10.0, -20.0)));
  EXPECT_FALSE(range.holds(HUGE_VAL));
  EXPECT_FALSE(range.holds(-HUGE_VAL));
  EXPECT_FALSE(range.holds(std::nan("")));
}

std::string numberText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// "indices 0-47 and 52-77": the runs of channel indices of the kind.
std::string indexRuns(ChannelKind kind) {
  std::vector<std::string> runs;
  for (int first = 0; first < kInputChannels; ++first) {
    if (channelKind(first) != kind || (first > 0 && channelKind(first - 1) == kind)) continue;
    int last = first;
    while (last + 1 < kInputChannels && channelKind(last + 1) == kind) ++last;
    runs.push_back(std::to_string(first) + "-" + std::to_string(last));
  }
  std::string text = "indices ";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) text += i + 1 == runs.size() ? " and " : ", ";
    text += runs[i];
  }
  return text;
}

// The cells of a Markdown table row, trimmed.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> result;
  std::istringstream in(row);
  std::string cell;
  std::getline(in, cell, '|');  // before the first bar
  while (std::getline(in, cell, '|')) {
    const auto begin = cell.find_first_not_of(' ');
    const auto end = cell.find_last_not_of(' ');
    result.push_back(begin == std::string::npos ? "" : cell.substr(begin, end - begin + 1));
  }
  return result;
}

// The README's table of plausible values: one row per kind, `| `Name` | channels (indices ...)
// | unit | Min | Max |`, as the table here has them.
TEST(ChannelRangesReadme, TableIsTheDefaults) {
  std::ifstream file(README_PATH);
  ASSERT_TRUE(file) << README_PATH;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  for (const ChannelKindFacts& facts : kChannelKindFacts) {
    SCOPED_TRACE(facts.name);
    const std::string start = std::string("| `") + facts.name + "` |";
    int rows = 0;
    for (const std::string& line : lines) {
      if (line.compare(0, start.size(), start) != 0) continue;
      ++rows;
      const std::vector<std::string> row = cells(line);
      ASSERT_EQ(5u, row.size()) << line;
      EXPECT_NE(std::string::npos, row[1].find("(" + indexRuns(facts.kind) + ")")) << line;
      EXPECT_EQ(facts.unit, row[2]) << line;
      EXPECT_EQ(numberText(facts.default_range.min), row[3]) << line;
      EXPECT_EQ(numberText(facts.default_range.max), row[4]) << line;
    }
    EXPECT_EQ(1, rows);
  }
}

}  // namespace

}  // namespace tolmo
