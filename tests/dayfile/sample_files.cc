#include "tests/dayfile/sample_files.h"

#include <limits>

#include "tests/support/day_file_bytes.h"

namespace dayfile_test {

// Bytes 0..9 date; block 1 at 10: header 12, 2 points 4 + 48, 2 records 4 + 40 = 108 bytes;
// block 2 at 118: header 12, no points 4, 1 record 4 + 20 = 40; block 3 at 158: header 12,
// 1 residual 4 + 28, 1 record 4 + 20 = 68; block 4 at 226: header 12, 4, 4 = 20; end at 246.
std::string fullDay() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  tolmo::test::DayFileBytes b;
  b.text("15.03.2024");
  b.header(1, 1, 2).i32(2).point(0, -30, 12.5, 0.0).point(1, 3600, -3.25, 0.0);
  b.u32(2).record(0, 1.5, 0.0).record(3600, 2.0, 0.0);
  b.header(1, 17, 2).i32(0).u32(1).record(86399, nan, 0.1);
  b.header(2, 7, 2).i32(1).residual(5400, 45.5, 0.0, 45.5).u32(1).record(5400, 45.5, 0.0);
  b.header(2, 2, 2).i32(0).u32(0);
  return b.str();
}

// 86399 s is 23:59:59; 5400 s is 01:30:00; 15.03.2024 gives the timestamps 2024-03-15T...;
// pulsation values go to nozzle_temperature_C and stress_equivalent_K, the stratification value to
// delta_t_C and its second value (0) nowhere; the NaN value is "nan" in CSV and null in JSON.
// Each record is the only one of its task at its second: point 0. Tags: task 1
// 10JEF10EU916_XQ01, task 17 10JEF10EU911_XQ01, stratification task 7 10JEC11FM902_XQ01; the
// titles are in the JSON only (title of pulsation task 17 holds a comma). Each JSON block ends
// with its review, no report beside: nozzle 1 has two points, one full cycle of 100 permitted
// (1 %); nozzle 17 none; section 7 registered an exceedance (alarm), its largest sample 45.5 is
// 113.75 % of its limit 40; section 2 has no sample.
const char kFullDayCsv[] =
    "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K\n"
    "2024-03-15T00:00:00,1,10JEF10EU916_XQ01,pulsation,0,,1.5,0\n"
    "2024-03-15T01:00:00,1,10JEF10EU916_XQ01,pulsation,0,,2,0\n"
    "2024-03-15T23:59:59,17,10JEF10EU911_XQ01,pulsation,0,,nan,0.1\n"
    "2024-03-15T01:30:00,7,10JEC11FM902_XQ01,stratification,0,45.5,,\n";

const char kFullDayJson[] = R"({
  "date": "15.03.2024",
)" DAYFILE_TEST_POINT_KINDS DAYFILE_TEST_NOTHING_BESIDE R"(  "blocks": [
    {
      "offset": 10,
      "kind": 1,
      "task": 1,
      "title": "Патрубок впрыска в КД в нижней точке сечения",
      "tag": "10JEF10EU916_XQ01",
      "alarm_tag": "10JEF10EK916_XQ01",
      "limit": null,
      "permitted": 100,
      "swing_threshold": 160,
      "units": ["°C", "K"],
      "value_names": ["nozzle_temperature_C", "stress_equivalent_K"],
      "value_count": 2,
      "points": [
        {"kind": 0, "second": -30, "time": "-00:00:30", "value1": 12.5, "value2": 0, "swing_range": 15.75},
        {"kind": 1, "second": 3600, "time": "01:00:00", "value1": -3.25, "value2": 0, "swing_range": null}
      ],
      "records": [
        {"second": 0, "time": "00:00:00", "values": [1.5, 0]},
        {"second": 3600, "time": "01:00:00", "values": [2, 0]}
      ],
      "report": null,
      "used": 1,
      "percent": 1,
      "level": "ok"
    },
    {
      "offset": 118,
      "kind": 1,
      "task": 17,
      "title": "Соединительный трубопровод СКД на горизонтальном участке, низ",
      "tag": "10JEF10EU911_XQ01",
      "alarm_tag": "10JEF10EK911_XQ01",
      "limit": null,
      "permitted": 200,
      "swing_threshold": 160,
      "units": ["°C", "K"],
      "value_names": ["nozzle_temperature_C", "stress_equivalent_K"],
      "value_count": 2,
      "points": [],
      "records": [
        {"second": 86399, "time": "23:59:59", "values": [null, 0.1]}
      ],
      "report": null,
      "used": 0,
      "percent": 0,
      "level": "ok"
    },
    {
      "offset": 158,
      "kind": 2,
      "task": 7,
      "title": "Cтратификация горячей нитки ГЦT петли № 1",
      "tag": "10JEC11FM902_XQ01",
      "alarm_tag": "10JEC11EK902_XQ01",
      "limit": 40,
      "permitted": null,
      "swing_threshold": null,
      "units": ["°C", ""],
      "value_names": ["delta_t_C", null],
      "value_count": 2,
      "residuals": [
        {"second": 5400, "time": "01:30:00", "value1": 45.5, "value2": 0, "value3": 45.5}
      ],
      "records": [
        {"second": 5400, "time": "01:30:00", "values": [45.5, 0]}
      ],
      "report": null,
      "used": 45.5,
      "percent": 113.75,
      "level": "alarm"
    },
    {
      "offset": 226,
      "kind": 2,
      "task": 2,
      "title": "Соединительный трубопровод на горизонтальном участке у KД",
      "tag": "10JEF10FM904_XQ01",
      "alarm_tag": "10JEF10EK904_XQ01",
      "limit": 60,
      "permitted": null,
      "swing_threshold": null,
      "units": ["°C", ""],
      "value_names": ["delta_t_C", null],
      "value_count": 2,
      "residuals": [],
      "records": [],
      "report": null,
      "used": null,
      "percent": null,
      "level": "ok"
    }
  ],
  "error": null
}
)";

// Bytes 0..9 date; block 1 at 10: header 12, residual count 4, residual 1 (4 + 4 + 2 x 12 = 32),
// residual 2 (4 + 4 = 8), 1 record of three values 4 + 28 = 88 bytes; block 2 at 98: header 12,
// 1 residual 4 + 12, 2 records 4 + 24 = 56 bytes; end at 154.
std::string otherKinds() {
  tolmo::test::DayFileBytes b;
  b.text("29.02.2024");
  b.header(3, 4, 3).i32(2);
  b.i32(100).i32(2).i32(0).f64(1.0).i32(1).f64(2.5);  // second, pair count, pairs
  b.i32(200).i32(0);
  b.u32(1).i32(100).f64(1.0).f64(2.5).f64(-7.0);
  b.header(5, 9, 1).i32(1).i32(7).f64(36.6);
  b.u32(2).i32(7).f64(36.6).i32(8).f64(1e-6);
  return b.str();
}

// Neither kind has named values, so three extra columns (the widest block) follow the named
// ones, which stay empty; the one-value block leaves two extra cells empty. 29.02.2024 gives the
// timestamps 2024-02-29T...: 100 s is 00:01:40. Neither kind has engine tasks, so no tag; the
// kinds are numbers; no limit, so the JSON reviews say nothing.
const char kOtherKindsCsv[] =
    "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K,"
    "value1,value2,value3\n"
    "2024-02-29T00:01:40,4,,3,0,,,,1,2.5,-7\n"
    "2024-02-29T00:00:07,9,,5,0,,,,36.6,,\n"
    "2024-02-29T00:00:08,9,,5,0,,,,1e-06,,\n";

const char kOtherKindsJson[] = R"({
  "date": "29.02.2024",
)" DAYFILE_TEST_POINT_KINDS DAYFILE_TEST_NOTHING_BESIDE R"(  "blocks": [
    {
      "offset": 10,
      "kind": 3,
      "task": 4,
      "title": null,
      "tag": null,
      "alarm_tag": null,
      "limit": null,
      "permitted": null,
      "swing_threshold": null,
      "units": null,
      "value_names": ["value1", "value2", "value3"],
      "value_count": 3,
      "mcp_residuals": [
        {"second": 100, "time": "00:01:40", "pairs": [{"key": 0, "value": 1}, {"key": 1, "value": 2.5}]},
        {"second": 200, "time": "00:03:20", "pairs": []}
      ],
      "records": [
        {"second": 100, "time": "00:01:40", "values": [1, 2.5, -7]}
      ],
      "report": null,
      "used": null,
      "percent": null,
      "level": null
    },
    {
      "offset": 98,
      "kind": 5,
      "task": 9,
      "title": null,
      "tag": null,
      "alarm_tag": null,
      "limit": null,
      "permitted": null,
      "swing_threshold": null,
      "units": null,
      "value_names": ["value1"],
      "value_count": 1,
      "temperature_residuals": [
        {"second": 7, "time": "00:00:07", "value": 36.6}
      ],
      "records": [
        {"second": 7, "time": "00:00:07", "values": [36.6]},
        {"second": 8, "time": "00:00:08", "values": [1e-06]}
      ],
      "report": null,
      "used": null,
      "percent": null,
      "level": null
    }
  ],
  "error": null
}
)";

// Offsets: date 0..9. Block 1 (pulsation task 5) at 10: kind 10, number 14, value count 18,
// point count 22, point 26 (kind 26, second 30), record count 50, record 54..73.
// Block 2 (stratification task 7) at 74: kind 74, number 78, value count 82, residual count 86,
// residual 90..117, record count 118, record 1 at 122, record 2 at 142, end at 162.
std::string twoBlocks() {
  tolmo::test::DayFileBytes b;
  b.text("01.02.2024");
  b.header(1, 5, 2).i32(1).point(0, 100, 1.0, 0.0).u32(1).record(100, 1.0, 0.0);
  b.header(2, 7, 2).i32(1).residual(200, 45.5, 0.0, 45.5);
  b.u32(2).record(200, 45.5, 0.0).record(300, 41.0, 0.0);
  return b.str();
}

// Offsets: date 0..9. Block 1 (pulsation task 5) at 10: header 12, no points 4, 4 records
// 4 + 80 = 100 bytes. Block 2 (stratification task 7) at 110: kind 110, number 114, value count
// 118, residual count 122, record count 126, record 1 at 130, record 2 at 150; 60 bytes.
// Block 3 (stratification task 2) at 170: 20 bytes; end at 190.
std::string summaryDay() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  tolmo::test::DayFileBytes b;
  b.text("07.03.2012");
  b.header(1, 5, 2).i32(0).u32(4);
  b.record(0, 5.0, 1.0).record(60, -3.5, nan).record(120, 12.0, 1.0).record(180, -3.5, 7.0);
  b.header(2, 7, 2).i32(0).u32(2).record(3600, nan, 0.0).record(7200, nan, 0.0);
  b.header(2, 2, 2).i32(0).u32(0);
  return b.str();
}

// Pulsation value 1: 5, -3.5, 12, -3.5 -> min -3.5 first at 60 (the tie at 180 loses), max 12 at
// 120. Value 2: 1, NaN (skipped), 1, 7 -> min 1 first at 0, max 7 at 180. Stratification task 7:
// value 1 only NaN -> null; value 2: 0 and 0 -> both at the first record, 3600. Task 2: no records,
// so both values null. No report beside: nozzle 5 has used half its 0 points, 0 of 100; the
// sections have no sample of their value, so nothing used; none registered an exceedance.
// Coverage of the first value: nozzle 5's four samples 60 s apart, no NaN, no gap; section 7's
// two samples are both NaN: the first stands for nothing until the second, a gap of 3600 s, all
// of its span (share 1), listed (over 300 s), so incomplete; section 2 has no samples.
const char kSummaryDayJson[] = R"({
  "date": "07.03.2012",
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
      "points": [],
      "record_count": 4,
      "extremes": [
        {"min": -3.5, "min_second": 60, "max": 12, "max_second": 120},
        {"min": 1, "min_second": 0, "max": 7, "max_second": 180}
      ],
      "coverage": {"first_second": 0, "last_second": 180, "gap_seconds": 0, "gap_share": 0, "gaps": [], "complete": true},
      "report": null,
      "used": 0,
      "percent": 0,
      "level": "ok"
    },
    {
      "offset": 110,
      "kind": 2,
      "task": 7,
      "title": "Cтратификация горячей нитки ГЦT петли № 1",
      "tag": "10JEC11FM902_XQ01",
      "alarm_tag": "10JEC11EK902_XQ01",
      "limit": 40,
      "permitted": null,
      "swing_threshold": null,
      "units": ["°C", ""],
      "value_names": ["delta_t_C", null],
      "value_count": 2,
      "residuals": [],
      "record_count": 2,
      "extremes": [
        null,
        {"min": 0, "min_second": 3600, "max": 0, "max_second": 3600}
      ],
      "coverage": {"first_second": 3600, "last_second": 7200, "gap_seconds": 3600, "gap_share": 1, "gaps": [{"from": 3600, "to": 7200}], "complete": false},
      "report": null,
      "used": null,
      "percent": null,
      "level": "ok"
    },
    {
      "offset": 170,
      "kind": 2,
      "task": 2,
      "title": "Соединительный трубопровод на горизонтальном участке у KД",
      "tag": "10JEF10FM904_XQ01",
      "alarm_tag": "10JEF10EK904_XQ01",
      "limit": 60,
      "permitted": null,
      "swing_threshold": null,
      "units": ["°C", ""],
      "value_names": ["delta_t_C", null],
      "value_count": 2,
      "residuals": [],
      "record_count": 0,
      "extremes": [
        null,
        null
      ],
      "coverage": null,
      "report": null,
      "used": null,
      "percent": null,
      "level": "ok"
    }
  ],
  "error": null
}
)";

}  // namespace dayfile_test
