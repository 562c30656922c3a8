// The two output forms of hand-built day files, compared with texts worked out by hand.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dayfile/sample_files.h"
#include "tests/support/day_file_bytes.h"
#include "tools/dayfile/csv_writer.h"
#include "tools/dayfile/day_file.h"
#include "tools/dayfile/json_writer.h"
#include "tools/dayfile/point_kinds.h"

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

// Every block kind, points of an earlier day (negative second), empty result sets, a NaN value.
TEST(DayFileOutput, CsvHasOneRowPerRecordWithTimestampTaskTagKindPointAndNamedValues) {
  EXPECT_EQ(csvOf(dayfile_test::fullDay()), dayfile_test::kFullDayCsv);
  EXPECT_EQ(csvOf(dayfile_test::otherKinds()), dayfile_test::kOtherKindsCsv);
}

// Named columns go with the kind, not with a known task: pulsation task 16 (the engine has none)
// fills them with an empty tag. A pulsation block of three values is not the kind's
// layout, so its values, like those of the temperature kind, go to value1..value3; the named
// cells stay empty. 82800 s is 23:00:00; a stored NaN stays "nan".
TEST(DayFileOutput, CsvPutsValuesOfOtherLayoutsIntoExtraColumns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  DayFileBytes b;
  b.text("07.03.2012");
  b.header(1, 16, 2).i32(0).u32(1).record(82800, 290.5, -12.25);
  b.header(1, 5, 3).i32(0).u32(1).i32(60).f64(1.0).f64(2.0).f64(3.0);
  b.header(2, 7, 2).i32(0).u32(1).record(86399, nan, 0.0);
  b.header(5, 9, 1).i32(0).u32(1).i32(0).f64(-0.5);
  EXPECT_EQ(csvOf(b.str()),
            "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K,"
            "value1,value2,value3\n"
            "2012-03-07T23:00:00,16,,pulsation,0,,290.5,-12.25,,,\n"
            "2012-03-07T00:01:00,5,10LAB10EU903_XQ01,pulsation,0,,,,1,2,3\n"
            "2012-03-07T23:59:59,7,10JEC11FM902_XQ01,stratification,0,nan,,,,,\n"
            "2012-03-07T00:00:00,9,,5,0,,,,-0.5,,\n");
}

// Before a sample it must keep, the engine stores the sample that held until then; when that one
// was stored already it stands twice, the same second and values (3599 in pulsation task 5). The
// point tells such rows apart per task: it counts on in a second block of the same task (3600
// again), and starts at 0 for another task at the same second (stratification task 5) or
// another second, whatever the order of the records (3598 after 3600 in the second block).
// Pulsation task 5 is 10LAB10EU903_XQ01, stratification task 5 (the feedwater line of steam
// generator 3) 10LAB30FM902_XQ01.
TEST(DayFileOutput, CsvPointTellsApartTheRowsOfOneTaskAtOneSecond) {
  DayFileBytes b;
  b.text("07.03.2012");
  b.header(1, 5, 2).i32(0).u32(3);
  b.record(3599, 300.0, 5.0).record(3599, 300.0, 5.0).record(3600, 301.5, 5.0);
  b.header(2, 5, 2).i32(0).u32(1).record(3599, 12.0, 0.0);
  b.header(1, 5, 2).i32(0).u32(2).record(3600, 302.0, 6.0).record(3598, 299.0, 4.0);
  EXPECT_EQ(csvOf(b.str()),
            "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K\n"
            "2012-03-07T00:59:59,5,10LAB10EU903_XQ01,pulsation,0,,300,5\n"
            "2012-03-07T00:59:59,5,10LAB10EU903_XQ01,pulsation,1,,300,5\n"
            "2012-03-07T01:00:00,5,10LAB10EU903_XQ01,pulsation,0,,301.5,5\n"
            "2012-03-07T00:59:59,5,10LAB30FM902_XQ01,stratification,0,12,,\n"
            "2012-03-07T01:00:00,5,10LAB10EU903_XQ01,pulsation,1,,302,6\n"
            "2012-03-07T00:59:58,5,10LAB10EU903_XQ01,pulsation,0,,299,4\n");
}

TEST(DayFileOutput, JsonHasEveryBlockWithItsResultSetAndRecords) {
  EXPECT_EQ(jsonOf(dayfile_test::fullDay()), dayfile_test::kFullDayJson);
  EXPECT_EQ(jsonOf(dayfile_test::otherKinds()), dayfile_test::kOtherKindsJson);
}

// The pulsation module opened the file and no task had data by the end of the day.
TEST(DayFileOutput, DateHeadAloneGivesNoRows) {
  const std::string bytes = DayFileBytes().text("31.12.2023").str();
  EXPECT_EQ(csvOf(bytes),
            "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K\n");
  EXPECT_EQ(jsonOf(bytes),
            "{\n  \"date\": \"31.12.2023\",\n" DAYFILE_TEST_POINT_KINDS DAYFILE_TEST_NOTHING_BESIDE
            "  \"blocks\": [],\n  \"error\": null\n}\n");
}

TEST(DayFileOutput, EmptyFileGivesNoDateAndNoBlocksButItsFault) {
  EXPECT_EQ(jsonOf(""),
            "{\n  \"date\": null,\n" DAYFILE_TEST_POINT_KINDS DAYFILE_TEST_NOTHING_BESIDE
            "  \"blocks\": [],\n  \"error\": {\"offset\": 0, \"expected\": "
            "\"the date head DD.MM.YYYY\", \"found\": \"an empty file\"}\n}\n");
}

// A file cut inside the records of its second block: the JSON document stays whole, holds the
// first block only and names the fault. Block 2 of twoBlocks() has its record count at 118 and
// 2 records of 20 bytes; cut at 150, 28 bytes follow the count. Nozzle 5's one point is no full
// cycle yet: 0 of 100.
TEST(DayFileOutput, JsonOfDamagedFileHoldsTheGoodBlocksAndTheError) {
  const std::string json = jsonOf(tolmo::test::cut(dayfile_test::twoBlocks(), 150));
  const std::string expected = R"({
  "date": "01.02.2024",
)" DAYFILE_TEST_POINT_KINDS DAYFILE_TEST_NOTHING_BESIDE R"(  "blocks": [
    {
      "offset": 10,
      "kind": 1,
      "task": 5,
      "title": "Трубопровод питательной воды перед ПГ 1 низ",
      "tag": "10LAB10EU903_XQ01",
      "alarm_tag": "10LAB10EK903_XQ01",
      "limit": null,
      "permitted": 100,
      "swing_threshold": 160,
      "units": ["°C", "K"],
      "value_names": ["nozzle_temperature_C", "stress_equivalent_K"],
      "value_count": 2,
      "points": [
        {"kind": 0, "second": 100, "time": "00:01:40", "value1": 1, "value2": 0, "swing_range": null}
      ],
      "records": [
        {"second": 100, "time": "00:01:40", "values": [1, 0]}
      ],
      "report": null,
      "used": 0,
      "percent": 0,
      "level": "ok"
    }
  ],
  "error": {"offset": 118, "expected": "the record count of block 2 (stratification task 7): records of 20 bytes, at most 1 in the 28 bytes left", "found": "2"}
}
)";
  EXPECT_EQ(json, expected);
}

// Each point carries the swing range to the next registered point: |-80.5 - 100| = 180.5 across
// the day's start; the point of kind -1 is none and is passed by (|150 - -80.5| = 230.5); a NaN
// value gives no range on either side; the two marks of one turning point are 0 apart; the
// block's last point has none, its next is registered on a later day.
TEST(DayFileOutput, JsonPointsCarryTheSwingRangeToTheNextPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  DayFileBytes b;
  b.text("07.03.2012").header(1, 5, 2).i32(7);
  b.point(0, -30, 100.0, 0.0).point(1, 600, -80.5, 0.0).point(-1, 700, 5.0, 0.0);
  b.point(0, 900, 150.0, 0.0).point(1, 1000, nan, 0.0);
  b.point(0, 1200, 10.25, 0.0).point(1, 1260, 10.25, 0.0).u32(0);
  const std::string points = R"(      "points": [
        {"kind": 0, "second": -30, "time": "-00:00:30", "value1": 100, "value2": 0, "swing_range": 180.5},
        {"kind": 1, "second": 600, "time": "00:10:00", "value1": -80.5, "value2": 0, "swing_range": 230.5},
        {"kind": -1, "second": 700, "time": "00:11:40", "value1": 5, "value2": 0, "swing_range": null},
        {"kind": 0, "second": 900, "time": "00:15:00", "value1": 150, "value2": 0, "swing_range": null},
        {"kind": 1, "second": 1000, "time": "00:16:40", "value1": null, "value2": 0, "swing_range": null},
        {"kind": 0, "second": 1200, "time": "00:20:00", "value1": 10.25, "value2": 0, "swing_range": 0},
        {"kind": 1, "second": 1260, "time": "00:21:00", "value1": 10.25, "value2": 0, "swing_range": null}
      ],
)";
  const std::string json = jsonOf(b.str());
  EXPECT_NE(json.find(points), std::string::npos) << json;
}

// The document explains every point kind the decoder lets through, and only those: a point of
// each kind from -1 to 1 decodes, a point of kind 2 or -2 is a fault at the point's kind (byte 26:
// 10 of the head, 12 of the block header, 4 of the point count).
TEST(DayFileOutput, PointKindsExplainEveryKindAPointCanHave) {
  const auto with_point = [](int32_t kind) {
    DayFileBytes b;
    b.text("07.03.2012").header(1, 1, 2).i32(1).point(kind, 10, 1.0, 0.0).u32(0);
    return b.str();
  };
  const std::vector<dayfile::PointKindText>& texts = dayfile::pointKindTexts();
  ASSERT_EQ(texts.size(), 3u);
  for (int32_t kind = -1; kind <= 1; ++kind) {
    EXPECT_EQ(texts[static_cast<size_t>(kind + 1)].kind, kind);
    EXPECT_FALSE(texts[static_cast<size_t>(kind + 1)].text.empty()) << kind;
    EXPECT_FALSE(dayfile::decodeDayFile(with_point(kind)).error) << kind;
  }
  for (int32_t kind : {-2, 2}) {
    const std::optional<dayfile::DecodeError> error =
        dayfile::decodeDayFile(with_point(kind)).error;
    ASSERT_TRUE(error) << kind;
    EXPECT_EQ(error->offset, 26u) << kind;
  }
}

}  // namespace
