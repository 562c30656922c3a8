// The summary of a day: the extremes of each value of a block and the summary document, with
// figures worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dayfile/sample_files.h"
#include "tests/support/day_file_bytes.h"
#include "tools/dayfile/day_file.h"
#include "tools/dayfile/json_writer.h"
#include "tools/dayfile/value_extremes.h"

namespace {

using dayfile::ValueExtremes;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FlatRecords {
  int32_t value_count;
  std::vector<int32_t> seconds;
  std::vector<double> values;
};

std::string text(const std::optional<ValueExtremes>& e) {
  if (!e) return "none";
  std::ostringstream out;
  out << e->min << "@" << e->min_second << ".." << e->max << "@" << e->max_second;
  return out.str();
}

// One value per record unless a case says otherwise; seconds are not in order on purpose where
// the first occurrence matters (the record order decides, not the second).
TEST(ValueExtremes, MinimumAndMaximumWithTheirFirstSecondOverNonNaNSamples) {
  const struct {
    const char* name;
    FlatRecords records;
    std::vector<std::string> expected;
  } cases[] = {
      {"one sample is both", FlatRecords{1, {10}, {2.5}}, {"2.5@10..2.5@10"}},
      {"ties keep the first record",
       FlatRecords{1, {50, 20, 30, 40}, {1, 9, 1, 9}},
       {"1@50..9@20"}},
      {"NaN skipped, also first", FlatRecords{1, {0, 1, 2}, {kNaN, 4, -4}}, {"-4@2..4@1"}},
      {"only NaN", FlatRecords{1, {0, 1}, {kNaN, kNaN}}, {"none"}},
      {"no records", FlatRecords{2, {}, {}}, {"none", "none"}},
      {"values kept apart", FlatRecords{2, {7, 8}, {1, -1, 3, -3}}, {"1@7..3@8", "-3@8..-1@7"}},
      {"negative zero and zero tie", FlatRecords{1, {5, 6}, {0.0, -0.0}}, {"0@5..0@5"}},
      {"no values", FlatRecords{0, {1, 2}, {}}, {}},
  };
  for (const auto& c : cases) {
    const dayfile::RecordSummary summary =
        dayfile::summarizeRecords(c.records.value_count, c.records.seconds, c.records.values);
    EXPECT_EQ(summary.record_count, c.records.seconds.size()) << c.name;
    std::vector<std::string> got;
    for (const auto& e : summary.extremes) got.push_back(text(e));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The same document whether the records were kept or summarised while decoding; the latter
// keeps no record.
TEST(DayFileSummary, JsonHasRecordCountAndExtremesInsteadOfRecords) {
  for (const dayfile::Records records : {dayfile::Records::kKept, dayfile::Records::kSummarized}) {
    const dayfile::Decoded decoded = dayfile::decodeDayFile(dayfile_test::summaryDay(), records);
    ASSERT_FALSE(decoded.error) << decoded.error->message();
    std::ostringstream out;
    dayfile::writeJson(decoded.file, decoded.error, out, dayfile::JsonForm::kSummary);
    EXPECT_EQ(out.str(), dayfile_test::kSummaryDayJson);
    if (records == dayfile::Records::kSummarized) {
      for (const dayfile::Block& block : decoded.file.blocks) {
        EXPECT_TRUE(block.record_seconds.empty() && block.record_values.empty()) << block.number;
      }
    }
  }
}

}  // namespace
