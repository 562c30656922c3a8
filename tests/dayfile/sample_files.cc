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

// Title of pulsation task 17 holds a comma, so CSV quotes it; 86399 s is 23:59:59; 5400 s is
// 01:30:00; the NaN value is "nan" in CSV and null in JSON.
const char kFullDayCsv[] =
    "date,kind,task,title,second,time,value1,value2\n"
    "15.03.2024,1,1,Патрубок впрыска в КД в нижней точке сечения,0,00:00:00,1.5,0\n"
    "15.03.2024,1,1,Патрубок впрыска в КД в нижней точке сечения,3600,01:00:00,2,0\n"
    "15.03.2024,1,17,\"Соединительный трубопровод СКД на горизонтальном участке, низ\","
    "86399,23:59:59,nan,0.1\n"
    "15.03.2024,2,7,Cтратификация горячей нитки ГЦT петли № 1,5400,01:30:00,45.5,0\n";

const char kFullDayJson[] = R"({
  "date": "15.03.2024",
  "blocks": [
    {
      "offset": 10,
      "kind": 1,
      "task": 1,
      "title": "Патрубок впрыска в КД в нижней точке сечения",
      "tag": "10JEF10EU916_XQ01",
      "alarm_tag": "10JEF10EK916_XQ01",
      "limit": null,
      "permitted": 100,
      "units": ["°C", "°C"],
      "value_count": 2,
      "points": [
        {"kind": 0, "second": -30, "time": "-00:00:30", "value1": 12.5, "value2": 0},
        {"kind": 1, "second": 3600, "time": "01:00:00", "value1": -3.25, "value2": 0}
      ],
      "records": [
        {"second": 0, "time": "00:00:00", "values": [1.5, 0]},
        {"second": 3600, "time": "01:00:00", "values": [2, 0]}
      ]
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
      "units": ["°C", "°C"],
      "value_count": 2,
      "points": [],
      "records": [
        {"second": 86399, "time": "23:59:59", "values": [null, 0.1]}
      ]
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
      "units": ["°C", ""],
      "value_count": 2,
      "residuals": [
        {"second": 5400, "time": "01:30:00", "value1": 45.5, "value2": 0, "value3": 45.5}
      ],
      "records": [
        {"second": 5400, "time": "01:30:00", "values": [45.5, 0]}
      ]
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
      "units": ["°C", ""],
      "value_count": 2,
      "residuals": [],
      "records": []
    }
  ],
  "error": null
}
)";

// Block 1 at 0: header 12, residual count 4, residual 1 (4 + 4 + 2 x 12 = 32), residual 2
// (4 + 4 = 8), 1 record of three values 4 + 28 = 88 bytes; block 2 at 88: header 12,
// 1 residual 4 + 12, 2 records 4 + 24 = 56 bytes; end at 144.
std::string headlessOtherKinds() {
  tolmo::test::DayFileBytes b;
  b.header(3, 4, 3).i32(2);
  b.i32(100).i32(2).i32(0).f64(1.0).i32(1).f64(2.5);  // second, pair count, pairs
  b.i32(200).i32(0);
  b.u32(1).i32(100).f64(1.0).f64(2.5).f64(-7.0);
  b.header(5, 9, 1).i32(1).i32(7).f64(36.6);
  b.u32(2).i32(7).f64(36.6).i32(8).f64(1e-6);
  return b.str();
}

// Three value columns (the widest block); the one-value block leaves two empty. No head, so no
// date; neither kind has engine tasks, so no title. 100 s is 00:01:40, 200 s 00:03:20.
const char kHeadlessOtherKindsCsv[] =
    "date,kind,task,title,second,time,value1,value2,value3\n"
    ",3,4,,100,00:01:40,1,2.5,-7\n"
    ",5,9,,7,00:00:07,36.6,,\n"
    ",5,9,,8,00:00:08,1e-06,,\n";

const char kHeadlessOtherKindsJson[] = R"({
  "date": null,
  "blocks": [
    {
      "offset": 0,
      "kind": 3,
      "task": 4,
      "title": null,
      "tag": null,
      "alarm_tag": null,
      "limit": null,
      "permitted": null,
      "units": null,
      "value_count": 3,
      "mcp_residuals": [
        {"second": 100, "time": "00:01:40", "pairs": [{"key": 0, "value": 1}, {"key": 1, "value": 2.5}]},
        {"second": 200, "time": "00:03:20", "pairs": []}
      ],
      "records": [
        {"second": 100, "time": "00:01:40", "values": [1, 2.5, -7]}
      ]
    },
    {
      "offset": 88,
      "kind": 5,
      "task": 9,
      "title": null,
      "tag": null,
      "alarm_tag": null,
      "limit": null,
      "permitted": null,
      "units": null,
      "value_count": 1,
      "temperature_residuals": [
        {"second": 7, "time": "00:00:07", "value": 36.6}
      ],
      "records": [
        {"second": 7, "time": "00:00:07", "values": [36.6]},
        {"second": 8, "time": "00:00:08", "values": [1e-06]}
      ]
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

}  // namespace dayfile_test
