// What the summary says of each task beside its samples: the rows of a day report (the last line
// of a tag counts, "нет данных" for a time, a row without a number is none) and the one severity
// rule over the report's figures or, without a row, the day's own points and samples, an
// exceedance registered today making a section an alarm.
#include "tools/dayfile/task_review.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "tests/support/day_file_bytes.h"

namespace dayfile {
namespace {

// Nozzle 5 (10LAB10EU903_XQ01, 100 permitted) and the surge line (stratification task 2,
// 10JEF10FM904_XQ01, limit 60) as the report's value table writes them, an earlier run's line
// of nozzle 5 first.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const char kReport[] =
    "10LAB10EU903_XQ01             2012.03.07_09:00:00      12                            100\n"
    "Сигнализация превышения\n"
    "10LAB10EU903_XQ01             2012.03.07_23:50:01      85                            100\n"
    "10JEF10FM904_XQ01             нет данных               -48                           60\n"
    "10JEF10FM903_XQ01             2012.03.07_13:00:06\n"
    "10JEC11FM902_XQ01             2012.03.07_11:00:37      x\n";

TEST(TaskReviewTest, ReportRowsTheLastLineOfATagCounts) {
  const ReportRows rows = reportRows(kReport);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(std::optional<std::string>("2012.03.07_23:50:01"), rows.at("10LAB10EU903_XQ01").time);
  EXPECT_EQ(85, rows.at("10LAB10EU903_XQ01").number);
  EXPECT_EQ(std::optional<std::string>("2012-03-07T23:50:01"),
            rows.at("10LAB10EU903_XQ01").timestamp);
  EXPECT_EQ(std::nullopt, rows.at("10JEF10FM904_XQ01").time);
  EXPECT_EQ(std::nullopt, rows.at("10JEF10FM904_XQ01").timestamp);
  EXPECT_EQ(-48, rows.at("10JEF10FM904_XQ01").number);
}

// The report's time in ISO 8601, only for a time of the report's own shape.
TEST(TaskReviewTest, TimestampOfTheReportsTime) {
  const struct {
    const char* time;
    std::optional<std::string> timestamp;
  } cases[] = {
      {"2012.03.07_23:50:01", "2012-03-07T23:50:01"},
      {"2012.03.07_00:00:00", "2012-03-07T00:00:00"},
      {"2012.03.07-23:50:01", std::nullopt},
      {"2012.03.7_23:50:01", std::nullopt},
      {"2012.03.07_23:50:0x", std::nullopt},
      {"2012.03.07_23:50:011", std::nullopt},
  };
  for (const auto& c : cases) {
    const ReportRows rows = reportRows(std::string("T ") + c.time + " 1\n");
    ASSERT_EQ(1u, rows.size()) << c.time;
    EXPECT_EQ(c.timestamp, rows.at("T").timestamp) << c.time;
  }
}

Block blockOf(const tolmo::test::DayFileBytes& bytes) {
  const Decoded decoded = decodeDayFile(bytes.str());
  EXPECT_FALSE(decoded.error) << decoded.error->message();
  return decoded.file.blocks.at(0);
}

TEST(TaskReviewTest, OneRuleOverTheReportOrTheDaysOwnFigures) {
  const ReportRows rows = reportRows(kReport);
  tolmo::test::DayFileBytes nozzle, nozzle_alone, surge, section_over, section_no_value,
      section_today;
  nozzle.text("07.03.2012").header(1, 5, 2).i32(0).u32(0);
  // Five points, no row: two full cycles.
  nozzle_alone.text("07.03.2012").header(1, 7, 2).i32(5);
  for (int i = 0; i < 5; ++i) nozzle_alone.point(i % 2, 100 * i, 1.0, 0.0);
  nozzle_alone.u32(0);
  surge.text("07.03.2012").header(2, 2, 2).i32(0).u32(0);
  // Section 1 (limit 40) without a row: its largest sample by magnitude, signed, -45 past 40.
  section_over.text("07.03.2012")
      .header(2, 1, 2)
      .i32(0)
      .u32(2)
      .record(10, 41.0, 0)
      .record(20, -45.0, 0);
  // Section 3 (limit 40): 10 °C, with a residual that holds no value, then with an exceedance
  // registered today.
  section_no_value.text("07.03.2012").header(2, 3, 2).i32(1).residual(600, kNaN, 0, kNaN);
  section_no_value.u32(1).record(10, 10.0, 0);
  section_today.text("07.03.2012").header(2, 3, 2).i32(1).residual(600, 41.0, 0, 41.0);
  section_today.u32(1).record(10, 10.0, 0);

  const struct {
    const char* name;
    const tolmo::test::DayFileBytes& bytes;
    bool row;
    std::optional<double> used;
    std::optional<double> percent;
    tolmo::Severity level;
  } cases[] = {
      {"nozzle by its row", nozzle, true, 85, 85, tolmo::Severity::kWarning},
      {"nozzle by its points", nozzle_alone, false, 2, 2, tolmo::Severity::kOk},
      {"section by its row, 80 % by magnitude", surge, true, -48, 80, tolmo::Severity::kWarning},
      {"section by its samples", section_over, false, -45, 112.5, tolmo::Severity::kAlarm},
      {"residual without a value", section_no_value, false, 10, 25, tolmo::Severity::kOk},
      {"exceedance today", section_today, false, 10, 25, tolmo::Severity::kAlarm},
  };
  for (const auto& c : cases) {
    const TaskReview review = reviewTask(blockOf(c.bytes), rows);
    EXPECT_EQ(c.row, review.row.has_value()) << c.name;
    EXPECT_EQ(c.used, review.used) << c.name;
    EXPECT_EQ(c.percent, review.percent) << c.name;
    EXPECT_EQ(c.level, review.level) << c.name;
  }
}

}  // namespace
}  // namespace dayfile
