// status.json and tolmo.prom rendered from a fixed snapshot, compared with texts worked by hand;
// the metrics' escapes and values; and promtool's verdict on the rendered metrics.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/service/status_json.h"
#include "engine/service/status_metrics.h"
#include "engine/service/status_tasks.h"
#include "tests/support/files.h"

namespace tolmo {
namespace {

// Used as a stratification value that is no measurement: status.json writes it as null, while the
// metrics write it as NaN.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a pulsation task whose value is the half-cycle count. Its limit and day_max stay unset,
// so status.json shows null for both. The fixture passes 161 half-cycles with 80 full cycles,
// which is 161 halved and rounded down.
TaskStatus pulsation(int number, const char* tag, const char* title, double half,
                     unsigned permitted, int64_t full, TaskState state) {
  TaskStatus task;
  task.kind = TaskKind::kPulsation;
  task.number = number;
  task.tag = tag;
  task.title = title;
  task.value = half;
  task.unit = "half-cycles";
  task.permitted = permitted;
  task.full_cycles = full;
  task.state = state;
  return task;
}

// Builds a stratification task with the limit fixed at 40 °C. Its permitted and full_cycles stay
// unset and show as null in status.json. The value is optional, so a section can lack a current
// value altogether.
TaskStatus stratification(int number, const char* tag, const char* title,
                          std::optional<double> value, double day_max, TaskState state) {
  TaskStatus task;
  task.kind = TaskKind::kStratification;
  task.number = number;
  task.tag = tag;
  task.title = title;
  task.value = value;
  task.unit = "°C";
  task.limit = 40;
  task.day_max = day_max;
  task.state = state;
  return task;
}

// A resumed run 60 s after its start, three records taken; a nozzle at 80 % of its permitted
// cycles, a section over its limit, a section without a current value in the record (its title
// with a quote and a backslash) and one whose current value is no measurement.
StatusSnapshot fixture() {
  // Start carries 500000000 ns and is expected as 1714557600.5; whole-second times such as written
  // have no decimal point. last_record is a 2012 record stamp, far older than start, because
  // record times come from the records and not from the wall clock.
  StatusSnapshot status;
  status.engine_version = "1.0.0";
  status.live_interval = 60;
  status.start = {1714557600, 500000000};
  status.written = {1714557660, 0};
  status.last_record = timespec{1331096403, 0};
  status.last_arrival = timespec{1714557659, 250000000};
  status.records = 3;
  status.records_per_second = 0.05;
  status.recovery = RecoveryState::kResumed;
  status.warnings = 2;
  status.zone = "Europe/Moscow";
  status.utc_offset = "+03:00";
  // status.json keeps this order of tasks. In the metrics, the stratification families come before
  // the pulsation ones, and each family lists its sections in this order. The pulsation's 80 of
  // 100 permitted cycles is 80 %, which matches kWarning and alarm level 1. Section 7's day
  // maximum of magnitude 41.25 is above 40, which matches kAlarm and level 2.
  status.tasks = {
      pulsation(13, "10KBA10EU905_XQ01", "Подпитка 1", 161, 100, 80, TaskState::kWarning),
      stratification(7, "10JEC11FM902_XQ01", "Горячая нитка 1", -12.5, -41.25, TaskState::kAlarm),
      stratification(1, "10JEF10FM903_XQ01", "Патрубок \"впрыска\"\\КД", std::nullopt, 3,
                     TaskState::kOk),
      stratification(9, "10JEC21FM902_XQ01", "Горячая нитка 2", kNaN, 0, TaskState::kOk),
  };
  return status;
}

// Both a std::nullopt value and a NaN value render as null. The title's quote and backslash are
// escaped, while Cyrillic letters and ° pass through as UTF-8. The expected text also fixes the
// member order and the indentation.
TEST(StatusJson, FixtureGivesTheDocumentWorkedByHand) {
  EXPECT_EQ(
      "{\n"
      "  \"schema_version\": 1,\n"
      "  \"engine_version\": \"1.0.0\",\n"
      "  \"live_interval_seconds\": 60,\n"
      "  \"start_time\": 1714557600.5,\n"
      "  \"written_time\": 1714557660,\n"
      "  \"last_record_time\": 1331096403,\n"
      "  \"last_record_arrival_time\": 1714557659.25,\n"
      "  \"records_taken\": 3,\n"
      "  \"records_per_second\": 0.05,\n"
      "  \"recovery\": \"resumed\",\n"
      "  \"warnings\": 2,\n"
      "  \"zone\": \"Europe/Moscow\",\n"
      "  \"utc_offset\": \"+03:00\",\n"
      "  \"tasks\": [\n"
      "    {\"kind\": \"pulsation\", \"task\": 13, \"tag\": \"10KBA10EU905_XQ01\", \"title\": "
      "\"Подпитка 1\", \"value\": 161, \"unit\": \"half-cycles\", \"limit\": null, \"permitted\": "
      "100, \"day_max\": null, \"full_cycles\": 80, \"state\": \"warning\"},\n"
      "    {\"kind\": \"stratification\", \"task\": 7, \"tag\": \"10JEC11FM902_XQ01\", \"title\": "
      "\"Горячая нитка 1\", \"value\": -12.5, \"unit\": \"°C\", \"limit\": 40, \"permitted\": "
      "null, \"day_max\": -41.25, \"full_cycles\": null, \"state\": \"alarm\"},\n"
      "    {\"kind\": \"stratification\", \"task\": 1, \"tag\": \"10JEF10FM903_XQ01\", \"title\": "
      "\"Патрубок \\\"впрыска\\\"\\\\КД\", \"value\": null, \"unit\": \"°C\", \"limit\": 40, "
      "\"permitted\": null, \"day_max\": 3, \"full_cycles\": null, \"state\": \"ok\"},\n"
      "    {\"kind\": \"stratification\", \"task\": 9, \"tag\": \"10JEC21FM902_XQ01\", \"title\": "
      "\"Горячая нитка 2\", \"value\": null, \"unit\": \"°C\", \"limit\": 40, \"permitted\": "
      "null, \"day_max\": 0, \"full_cycles\": null, \"state\": \"ok\"}\n"
      "  ]\n"
      "}\n",
      statusJson(fixture()));
}

// Before the first record the record's times are null; every task is there all the same.
TEST(StatusJson, BeforeTheFirstRecordTheRecordTimesAreNull) {
  // records stays 3 here; only the two record times are cleared.
  StatusSnapshot status = fixture();
  status.last_record.reset();
  status.last_arrival.reset();
  status.records = 0;
  // taskStatuses(nullptr) lists the tasks without any module's data. Their facts (permitted,
  // limit) are filled, while value and full_cycles are null and the state is ok, as the last
  // expectation shows.
  status.tasks = taskStatuses(nullptr);
  const std::string json = statusJson(status);
  EXPECT_NE(std::string::npos, json.find("\"last_record_time\": null,\n"));
  EXPECT_NE(std::string::npos, json.find("\"last_record_arrival_time\": null,\n"));
  EXPECT_NE(std::string::npos,
            json.find("{\"kind\": \"pulsation\", \"task\": 13, \"tag\": \"10KBA10EU905_XQ01\""));
  EXPECT_NE(std::string::npos, json.find("\"value\": null, \"unit\": \"half-cycles\", \"limit\": "
                                         "null, \"permitted\": 100, \"day_max\": null, "
                                         "\"full_cycles\": null, \"state\": \"ok\"}"));
}

// The recovery family has one sample per state in a fixed order, with 1 only on the current state.
// zone, utc_offset and the live interval are never emitted as metrics.
const char kRunMetrics[] =
    "# HELP tolmo_build_info The engine's version, as a label; always 1.\n"
    "# TYPE tolmo_build_info gauge\n"
    "tolmo_build_info{version=\"1.0.0\"} 1\n"
    "# HELP tolmo_start_time_seconds When the engine started, Unix time in seconds.\n"
    "# TYPE tolmo_start_time_seconds gauge\n"
    "tolmo_start_time_seconds 1714557600.5\n"
    "# HELP tolmo_last_record_timestamp_seconds The time stamp of the last record taken, Unix "
    "time in seconds.\n"
    "# TYPE tolmo_last_record_timestamp_seconds gauge\n"
    "tolmo_last_record_timestamp_seconds 1331096403\n"
    "# HELP tolmo_last_record_arrival_timestamp_seconds When the last record taken arrived, by "
    "the wall clock, Unix time in seconds.\n"
    "# TYPE tolmo_last_record_arrival_timestamp_seconds gauge\n"
    "tolmo_last_record_arrival_timestamp_seconds 1714557659.25\n"
    "# HELP tolmo_records_total Records taken by this run of the engine.\n"
    "# TYPE tolmo_records_total counter\n"
    "tolmo_records_total 3\n"
    "# HELP tolmo_warnings_total Lines of warning the engine printed in this run.\n"
    "# TYPE tolmo_warnings_total counter\n"
    "tolmo_warnings_total 2\n"
    "# HELP tolmo_recovery_state The crash recovery's state: 1 for the current one.\n"
    "# TYPE tolmo_recovery_state gauge\n"
    "tolmo_recovery_state{state=\"off\"} 0\n"
    "tolmo_recovery_state{state=\"on\"} 0\n"
    "tolmo_recovery_state{state=\"resumed\"} 1\n"
    "tolmo_recovery_state{state=\"disabled\"} 0\n";

// Section 10JEF10FM903_XQ01 has no value, so it has no delta_t sample at all, while the NaN
// section gets a NaN sample. Every other family lists all three sections. The quote and backslash
// in the info title are escaped in the same way as in status.json.
const char kStratificationMetrics[] =
    "# HELP tolmo_stratification_delta_t_celsius The last stratification value of the section: "
    "the temperature difference across it, in degrees Celsius.\n"
    "# TYPE tolmo_stratification_delta_t_celsius gauge\n"
    "tolmo_stratification_delta_t_celsius{section=\"10JEC11FM902_XQ01\"} -12.5\n"
    "tolmo_stratification_delta_t_celsius{section=\"10JEC21FM902_XQ01\"} NaN\n"
    "# HELP tolmo_stratification_day_max_delta_t_celsius The day's stratification value of the "
    "largest magnitude, signed, in degrees Celsius.\n"
    "# TYPE tolmo_stratification_day_max_delta_t_celsius gauge\n"
    "tolmo_stratification_day_max_delta_t_celsius{section=\"10JEC11FM902_XQ01\"} -41.25\n"
    "tolmo_stratification_day_max_delta_t_celsius{section=\"10JEF10FM903_XQ01\"} 3\n"
    "tolmo_stratification_day_max_delta_t_celsius{section=\"10JEC21FM902_XQ01\"} 0\n"
    "# HELP tolmo_stratification_limit_celsius The permitted stratification value of the "
    "section, by magnitude, in degrees Celsius.\n"
    "# TYPE tolmo_stratification_limit_celsius gauge\n"
    "tolmo_stratification_limit_celsius{section=\"10JEC11FM902_XQ01\"} 40\n"
    "tolmo_stratification_limit_celsius{section=\"10JEF10FM903_XQ01\"} 40\n"
    "tolmo_stratification_limit_celsius{section=\"10JEC21FM902_XQ01\"} 40\n"
    "# HELP tolmo_stratification_alarm_level The day's maximum against the limit: 0 below 80 %, "
    "1 from 80 %, 2 above the limit.\n"
    "# TYPE tolmo_stratification_alarm_level gauge\n"
    "tolmo_stratification_alarm_level{section=\"10JEC11FM902_XQ01\"} 2\n"
    "tolmo_stratification_alarm_level{section=\"10JEF10FM903_XQ01\"} 0\n"
    "tolmo_stratification_alarm_level{section=\"10JEC21FM902_XQ01\"} 0\n"
    "# HELP tolmo_stratification_section_info The section's task number and title; always 1.\n"
    "# TYPE tolmo_stratification_section_info gauge\n"
    "tolmo_stratification_section_info{section=\"10JEC11FM902_XQ01\",task=\"7\",title=\"Горячая "
    "нитка 1\"} 1\n"
    "tolmo_stratification_section_info{section=\"10JEF10FM903_XQ01\",task=\"1\",title=\"Патрубок "
    "\\\"впрыска\\\"\\\\КД\"} 1\n"
    "tolmo_stratification_section_info{section=\"10JEC21FM902_XQ01\",task=\"9\",title=\"Горячая "
    "нитка 2\"} 1\n";

// Full cycles are 161 half-cycles halved and rounded down to 80. The alarm level is 1 because 80
// is exactly 80 % of the 100 permitted.
const char kPulsationMetrics[] =
    "# HELP tolmo_pulsation_half_cycles_total Half-cycles counted at the nozzle since the engine "
    "started, or since the start of the saved state it went on from.\n"
    "# TYPE tolmo_pulsation_half_cycles_total counter\n"
    "tolmo_pulsation_half_cycles_total{nozzle=\"10KBA10EU905_XQ01\"} 161\n"
    "# HELP tolmo_pulsation_full_cycles Full cycles counted at the nozzle so far: the half-cycles "
    "halved, rounded down.\n"
    "# TYPE tolmo_pulsation_full_cycles gauge\n"
    "tolmo_pulsation_full_cycles{nozzle=\"10KBA10EU905_XQ01\"} 80\n"
    "# HELP tolmo_pulsation_permitted_full_cycles The permitted number of full cycles of the "
    "nozzle.\n"
    "# TYPE tolmo_pulsation_permitted_full_cycles gauge\n"
    "tolmo_pulsation_permitted_full_cycles{nozzle=\"10KBA10EU905_XQ01\"} 100\n"
    "# HELP tolmo_pulsation_alarm_level Full cycles against the permitted number: 0 below 80 %, "
    "1 from 80 %, 2 above it.\n"
    "# TYPE tolmo_pulsation_alarm_level gauge\n"
    "tolmo_pulsation_alarm_level{nozzle=\"10KBA10EU905_XQ01\"} 1\n"
    "# HELP tolmo_pulsation_nozzle_info The nozzle's task number and title; always 1.\n"
    "# TYPE tolmo_pulsation_nozzle_info gauge\n"
    "tolmo_pulsation_nozzle_info{nozzle=\"10KBA10EU905_XQ01\",task=\"13\",title=\"Подпитка "
    "1\"} 1\n";

// The exposition is the three blocks joined in this order: run, stratification, pulsation.
TEST(StatusMetrics, FixtureGivesTheExpositionWorkedByHand) {
  EXPECT_EQ(std::string(kRunMetrics) + kStratificationMetrics + kPulsationMetrics,
            statusMetrics(fixture()));
}

// Before the first record the families of the record's figures have no sample and are left out
// whole; the facts of every task are there.
TEST(StatusMetrics, BeforeTheFirstRecordTheRecordsFiguresAreLeftOut) {
  // The tasks here come from taskStatuses(nullptr), as in the JSON test, so they carry no current
  // values.
  StatusSnapshot status = fixture();
  status.last_record.reset();
  status.last_arrival.reset();
  status.tasks = taskStatuses(nullptr);
  const std::string text = statusMetrics(status);
  // The trailing space in "tolmo_pulsation_full_cycles " matches that family's HELP and TYPE
  // lines; its samples would follow the name with "{". Every name in the list must be absent,
  // headers included.
  for (const char* name :
       {"tolmo_last_record_timestamp_seconds", "tolmo_last_record_arrival_timestamp_seconds",
        "tolmo_stratification_delta_t_celsius", "tolmo_stratification_day_max_delta_t_celsius",
        "tolmo_stratification_alarm_level", "tolmo_pulsation_half_cycles_total",
        "tolmo_pulsation_full_cycles ", "tolmo_pulsation_alarm_level"}) {
    EXPECT_EQ(std::string::npos, text.find(name)) << name;
  }
  // The record count stays, because only the record times and the task values were cleared.
  EXPECT_NE(std::string::npos, text.find("tolmo_records_total 3\n"));
  // The permitted count and the limit are fixed facts of each task, so they appear even before any
  // record.
  EXPECT_NE(std::string::npos,
            text.find("tolmo_pulsation_permitted_full_cycles{nozzle=\"10JEF10EU910_XQ01\"} 200\n"));
  EXPECT_NE(std::string::npos,
            text.find("tolmo_stratification_limit_celsius{section=\"10JEF10FM904_XQ01\"} 60\n"));
}

// Only the double quote, the backslash and the line feed are escaped. A tab and multibyte UTF-8
// pass unchanged, and the result includes the surrounding quotes.
TEST(StatusMetrics, LabelValuesAreEscapedAsTheFormatRequires) {
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"plain", "10JEC11FM902_XQ01", "\"10JEC11FM902_XQ01\""},
      {"empty", "", "\"\""},
      {"double quote", "a\"b", "\"a\\\"b\""},
      {"backslash", "a\\b", "\"a\\\\b\""},
      {"line feed", "a\nb", "\"a\\nb\""},
      {"UTF-8 and a tab pass", "ГЦТ\t°C", "\"ГЦТ\t°C\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, metricLabelValue(c.text)) << c.name;
}

// 1714557600.5 needs 11 significant digits, so the text is the shortest that restores the value
// rather than a fixed precision. 1e-6 keeps a two-digit exponent, "1e-06". NaN and the two
// infinities become the format's words NaN, +Inf and -Inf.
TEST(StatusMetrics, ValuesAreShortestOrTheFormatsSpecialWords) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {-41.25, "-41.25"},
      {1714557600.5, "1714557600.5"},
      {1e-6, "1e-06"},
      {kNaN, "NaN"},
      {HUGE_VAL, "+Inf"},
      {-HUGE_VAL, "-Inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, metricValue(c.value)) << c.expected;
}

// promtool, the Prometheus project's own check, lints the fixture's metrics: HELP and TYPE,
// names, units, counters, the escapes of the title with a quote and a backslash.
TEST(StatusMetrics, PromtoolAcceptsTheFixture) {
  // "command -v" exits with a nonzero status when promtool is not on PATH; the test is then
  // skipped rather than failed.
  if (std::system("command -v promtool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "promtool is missing: install the Debian package prometheus "
                    "(scripts/bootstrap.sh --tests) to check the metrics with it";
  }
  const std::string folder = test::makeTempDir();
  const std::string path = folder + "/tolmo.prom";
  // The temporary stream is flushed and closed at the end of this statement, before promtool reads
  // the file.
  std::ofstream(path) << statusMetrics(fixture());
  const std::string command =
      "promtool check metrics < " + path + " > " + folder + "/promtool.log 2>&1";
  // std::system returns a wait status, so the exit code is read with WIFEXITED and WEXITSTATUS. On
  // failure, promtool's log is printed with the failure.
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << test::readFile(folder + "/promtool.log");
  // A zero exit is not enough: any lint finding that promtool writes to its log also fails the
  // test.
  EXPECT_EQ("", test::readFile(folder + "/promtool.log"));
  // EXPECT failures do not return early, so the temporary folder is removed whatever the verdict.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tolmo
