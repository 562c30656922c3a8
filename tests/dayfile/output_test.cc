// The two output forms of hand-built day files, compared with texts worked out by hand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/dayfile/sample_files.h"
#include "tests/support/day_file_bytes.h"
#include "tools/dayfile/csv_writer.h"
#include "tools/dayfile/day_file.h"
#include "tools/dayfile/json_writer.h"

namespace {

using tolmo::test::DayFileBytes;

std::string csvOf(const std::string& bytes) {
  const dayfile::Decoded decoded = dayfile::decodeDayFile(bytes);
  EXPECT_FALSE(decoded.error) << decoded.error->message();
  std::ostringstream out;
  dayfile::writeCsv(decoded.file, out);
  return out.str();
}

std::string jsonOf(const std::string& bytes) {
  const dayfile::Decoded decoded = dayfile::decodeDayFile(bytes);
  std::ostringstream out;
  dayfile::writeJson(decoded.file, decoded.error, out);
  return out.str();
}

// Every block kind, points of an earlier day (negative second), empty result sets, a NaN value
// and a title with a comma, with and without the date head.
TEST(DayFileOutput, CsvHasOneRowPerRecordWithDateTaskTitleTimeAndValues) {
  EXPECT_EQ(csvOf(dayfile_test::fullDay()), dayfile_test::kFullDayCsv);
  EXPECT_EQ(csvOf(dayfile_test::headlessOtherKinds()), dayfile_test::kHeadlessOtherKindsCsv);
}

TEST(DayFileOutput, JsonHasEveryBlockWithItsResultSetAndRecords) {
  EXPECT_EQ(jsonOf(dayfile_test::fullDay()), dayfile_test::kFullDayJson);
  EXPECT_EQ(jsonOf(dayfile_test::headlessOtherKinds()), dayfile_test::kHeadlessOtherKindsJson);
}

// The pulsation module opened the file and no task had data by the end of the day.
TEST(DayFileOutput, DateHeadAloneGivesNoRows) {
  const std::string bytes = DayFileBytes().text("31.12.2023").str();
  EXPECT_EQ(csvOf(bytes), "date,kind,task,title,second,time\n");
  EXPECT_EQ(jsonOf(bytes),
            "{\n  \"date\": \"31.12.2023\",\n  \"blocks\": [],\n  \"error\": null\n}\n");
}

TEST(DayFileOutput, EmptyFileGivesNoDateAndNoBlocksButItsFault) {
  EXPECT_EQ(jsonOf(""),
            "{\n  \"date\": null,\n  \"blocks\": [],\n  \"error\": {\"offset\": 0, \"expected\": "
            "\"the date head DD.MM.YYYY\", \"found\": \"an empty file\"}\n}\n");
}

// A file cut inside the records of its second block: the JSON document stays whole, holds the
// first block only and names the fault. Block 2 of twoBlocks() has its record count at 118 and
// 2 records of 20 bytes; cut at 150, 28 bytes follow the count.
TEST(DayFileOutput, JsonOfDamagedFileHoldsTheGoodBlocksAndTheError) {
  const std::string json = jsonOf(tolmo::test::cut(dayfile_test::twoBlocks(), 150));
  const std::string expected = R"({
  "date": "01.02.2024",
  "blocks": [
    {
      "offset": 10,
      "kind": 1,
      "task": 5,
      "title": "Трубопровод питательной воды перед ПГ 1 низ",
      "tag": "10LAB10EU903_XQ01",
      "alarm_tag": "10LAB10EK903_XQ01",
      "limit": null,
      "permitted": 100,
      "units": ["°C", "°C"],
      "value_count": 2,
      "points": [
        {"kind": 0, "second": 100, "time": "00:01:40", "value1": 1, "value2": 0}
      ],
      "records": [
        {"second": 100, "time": "00:01:40", "values": [1, 0]}
      ]
    }
  ],
  "error": {"offset": 118, "expected": "the record count of block 2 (stratification task 7): records of 20 bytes, at most 1 in the 28 bytes left", "found": "2"}
}
)";
  EXPECT_EQ(json, expected);
}

}  // namespace
