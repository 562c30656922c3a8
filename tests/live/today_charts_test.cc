// Today's event charts (/today.json) from the running day's day-data file: which tasks are
// charted, how a day's samples are thinned without losing a peak or hiding a NaN, the day's span,
// and the running day found in the folder, read again when the engine rewrites it.
#include "tools/live/today_charts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/live/live_folder.h"
#include "tests/support/day_file_bytes.h"
#include "tools/live/live_routes.h"

namespace tolmo {
namespace {

constexpr int32_t kPulsation = 1;
constexpr int32_t kStratification = 2;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const RunningDay kDay{"07.03.2012", "brk1_2012_03/brk1_2012_03_07_TolmoT.running.dat", ""};

std::string chartsOf(const std::string& bytes) {
  return todayChartsJson(kDay, dayfile::decodeDayFile(bytes));
}

// The chart of one task: its text from its opening to the next chart or the end.
std::string chartOf(const std::string& json, const std::string& kind, int task) {
  const std::string opening = "{\"kind\":\"" + kind + "\",\"task\":" + std::to_string(task) + ",";
  const size_t from = json.find(opening);
  if (from == std::string::npos) return "";
  return json.substr(from, json.find("\n", from) - from);
}

size_t countOf(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// Section 3 (feedwater SG-1, limit 40 °C) has a registered exceedance; the surge line (task 2,
// limit 60 °C) reached 49 °C by magnitude, 82 % of its limit; the spray nozzle (task 1, limit
// 40 °C) stayed at 31.9 °C, under 80 %. Nozzle 1 registered two points today; nozzle 13 only one
// of the day before.
std::string eventDay() {
  test::DayFileBytes b;
  b.text("07.03.2012");
  b.header(kPulsation, 1, 2).i32(2).point(0, 100, 12.5, 0).point(1, 160, -3.25, 0);
  b.u32(2).record(100, 150.0, 12.5).record(160, 151.0, -3.25);
  b.header(kPulsation, 13, 2).i32(1).point(0, -5, 7.0, 0).u32(1).record(50, 140.0, 7.0);
  b.header(kStratification, 1, 2).i32(0).u32(2).record(10, 31.9, 0).record(20, -31.9, 0);
  b.header(kStratification, 2, 2).i32(0).u32(2).record(10, 12.0, 0).record(20, -49.0, 0);
  b.header(kStratification, 3, 2).i32(1).residual(600, 45.0, 0, 45.0);
  b.u32(1).record(600, 45.0, 0);
  return b.str();
}

TEST(TodayChartsTest, ChartsOnlyTheTasksWithAnEventToday) {
  const std::string json = chartsOf(eventDay());
  struct Case {
    const char* kind;
    int task;
    const char* expected;  // a piece of the chart, nullptr: not charted
  } const cases[] = {
      {"pulsation", 1,
       "\"marks\":[{\"second\":100,\"value\":12.5,\"kind\":0},"
       "{\"second\":160,\"value\":-3.25,\"kind\":1}]"},
      {"pulsation", 1, "\"value_name\":\"термонапряжение (эквивалентная ΔT)\",\"unit\":\"K\","},
      {"pulsation", 13, nullptr},
      {"stratification", 1, nullptr},
      {"stratification", 2, "\"tag\":\"10JEF10FM904_XQ01\""},
      {"stratification", 3,
       "\"tag\":\"10LAB10FM902_XQ01\",\"title\":\"Трубопровод питательной воды перед ПГ-1\","
       "\"value_name\":\"стратификация ΔT\",\"unit\":\"°C\",\"limit\":40,\"permitted\":null,"
       "\"spans\":[[600,45,45,45]],\"marks\":[{\"second\":600,\"value\":45,\"kind\":null}]}"},
  };
  for (const Case& c : cases) {
    const std::string chart = chartOf(json, c.kind, c.task);
    if (c.expected == nullptr) {
      EXPECT_EQ(chart, "") << c.kind << " " << c.task;
    } else {
      EXPECT_NE(chart.find(c.expected), std::string::npos) << c.kind << " " << c.task << chart;
    }
  }
  // The pulsation chart draws the stress-equivalent value, the second of the two values.
  EXPECT_NE(chartOf(json, "pulsation", 1)
                .find("\"spans\":[[100,12.5,12.5,12.5],[160,-3.25,-3.25,-3.25]]"),
            std::string::npos);
  EXPECT_EQ(json.find("{\"date\":\"07.03.2012\",\"data\":\"brk1_2012_03/brk1_2012_03_07_TolmoT."
                      "running.dat\",\"page\":null,\"from\":10,\"to\":600,\"error\":null,"),
            0u)
      << json;
}

TEST(TodayChartsTest, SpansKeepEveryPeakAndBreakAtNaN) {
  // 720 samples from 00:00:00, the value its second, in 360 spans of 2 s; a spike of 999 at 333,
  // NaN at 10 and 11 (a whole span), NaN at 500 beside 501, NaN at 601 after 600 (the last of its
  // span, so the span holds no value onward).
  test::DayFileBytes b;
  b.text("07.03.2012");
  b.header(kStratification, 3, 2).i32(1).residual(0, 45.0, 0, 45.0).u32(720);
  for (int second = 0; second < 720; ++second) {
    double value = second;
    if (second == 333) value = 999;
    if (second == 10 || second == 11 || second == 500 || second == 601) value = kNaN;
    b.record(second, value, 0);
  }
  const std::string chart = chartOf(chartsOf(b.str()), "stratification", 3);
  const char* const pieces[] = {"\"spans\":[[0,0,1,1],[2,2,3,3],[4,4,5,5],[6,6,7,7],[8,8,9,9],",
                                ",[8,8,9,9],[10,null,null,null],[12,12,13,13],",
                                ",[332,332,999,999],",
                                ",[500,501,501,501],",
                                ",[600,600,600,null],[602,602,603,603],",
                                ",[718,718,719,719]],"};
  for (const char* piece : pieces) {
    EXPECT_NE(chart.find(piece), std::string::npos) << piece << "\n" << chart;
  }
  EXPECT_EQ(countOf(chart, "],["), static_cast<size_t>(kChartSpans - 1));
}

TEST(TodayChartsTest, EachSpanHoldsItsLastValueUntilTheNextSampleUnlessAGapOrNaNFollows) {
  // Records came every second (0 and 1 are one apart), so a kept sample holds its value for at
  // most 600 + 1 s. The day so far runs from 0 to 3600 in spans of 3600 / 360 + 1 = 11 s.
  // 10 holds at 0 and 1 and until 601 (600 s later, the forced sample), 10.5 until the step to
  // 70 at 1201; 1202 to 3100 is a gap of 1898 s; 70 holds from 3100 to the NaN at 3300, and 40
  // stands at 3600.
  test::DayFileBytes b;
  b.text("07.03.2012");
  b.header(kStratification, 3, 2).i32(1).residual(0, 45.0, 0, 45.0).u32(8);
  b.record(0, 10.0, 0).record(1, 10.0, 0).record(601, 10.5, 0).record(1201, 70.0, 0);
  b.record(1202, 70.0, 0).record(3100, 70.0, 0).record(3300, kNaN, 0).record(3600, 40.0, 0);
  const std::string chart = chartOf(chartsOf(b.str()), "stratification", 3);
  EXPECT_NE(chart.find("\"spans\":[[0,10,10,10],[594,10.5,10.5,10.5],[1199,70,70,null],"
                       "[3091,70,70,70],[3300,null,null,null],[3597,40,40,40]],"),
            std::string::npos)
      << chart;
}

TEST(TodayChartsTest, TheDaySpansEveryTaskAndADamagedFileChartsWhatCameBeforeTheFault) {
  test::DayFileBytes b;
  b.text("07.03.2012");
  b.header(kStratification, 3, 2).i32(1).residual(3600, 45.0, 0, 45.0);
  b.u32(1).record(3600, 45.0, 0);
  b.header(kPulsation, 13, 2).i32(0).u32(1).record(7200, 140.0, 1.0);
  const std::string whole = b.str();
  const std::string json = chartsOf(whole);
  EXPECT_NE(json.find("\"from\":3600,\"to\":7200,\"error\":null,"), std::string::npos) << json;

  const std::string cut = chartsOf(test::cut(whole, whole.size() - 4));
  EXPECT_NE(chartOf(cut, "stratification", 3), "");
  EXPECT_NE(cut.find("\"to\":3600,\"error\":\"byte "), std::string::npos) << cut;
  EXPECT_EQ(chartsOf(""), "{\"date\":\"07.03.2012\",\"data\":\"" + kDay.data +
                              "\",\"page\":null,\"from\":null,\"to\":null,\"error\":\"byte 0: "
                              "expected the date head DD.MM.YYYY, found an empty file\","
                              "\"tasks\":[]}\n");
}

TEST(TodayChartsTest, TheNewestRunningDayOfTheFolderIsReadAgainWhenItChanges) {
  test::LiveFolder folder;
  TodayCharts today(folder.out());
  EXPECT_EQ(today.json(), noRunningDayJson());

  const std::string month = "brk1_2012_03/";
  folder.write(month + "brk1_2012_03_06_TolmoT.running.dat", "06.03.2012");
  folder.write(month + "brk1_2012_03_07_TolmoT.running.dat", eventDay());
  const std::string first = today.json();
  EXPECT_EQ(first.find("{\"date\":\"07.03.2012\",\"data\":\"" + kDay.data + "\",\"page\":null,"),
            0u)
      << first;
  EXPECT_NE(chartOf(first, "stratification", 3), "");

  folder.write(month + "brk1_2012_03_07_running_charts/index.html", "<html></html>\n");
  EXPECT_NE(today.json().find("\"page\":\"brk1_2012_03/brk1_2012_03_07_running_charts/"
                              "index.html\""),
            std::string::npos);

  test::DayFileBytes later;
  later.text("07.03.2012").header(kStratification, 2, 2).i32(1).residual(900, -61.0, 0, 61.0);
  later.u32(1).record(900, -61.0, 0);
  folder.write(month + "brk1_2012_03_07_TolmoT.running.dat", later.str());
  const std::string second = today.json();
  EXPECT_EQ(chartOf(second, "stratification", 3), "");
  EXPECT_NE(chartOf(second, "stratification", 2), "");

  const Reply reply = answerGet(LiveOptions{folder.out(), 300}, "/today.json", 0, &today);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.content_type, "application/json");
  EXPECT_EQ(reply.body, second);
}

}  // namespace
}  // namespace tolmo
