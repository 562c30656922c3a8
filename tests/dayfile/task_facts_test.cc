// The reader against the engine's task tables: a day file holding a block of every pulsation and
// stratification task prints, per block, the title, tags, limit or permitted number and units
// the engine's tables give that task, in the JSON and (the tag) in the CSV; the task table
// names every task with the same facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pulsation/pulse_task_facts.h"
#include "engine/stratification/stratification_task_facts.h"
#include "tests/support/day_file_bytes.h"
#include "tools/dayfile/csv_writer.h"
#include "tools/dayfile/day_file.h"
#include "tools/dayfile/json_writer.h"
#include "tools/dayfile/task_table.h"

namespace {

// One task as the reader should print it, from the engine's tables.
struct TableTask {
  int kind;
  int number;
  std::string title;
  std::string tag;
  std::string alarm_tag;
  std::string limit;       // JSON value
  std::string permitted;   // JSON value
  std::string units;       // JSON value
  std::string table_tail;  // the task table's cells from limit_C on
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

template <size_t N>
std::string unitList(const char* const (&units)[N]) {
  std::string list;
  for (const char* unit : units) list += (list.empty() ? "" : ", ") + quoted(unit);
  return "[" + list + "]";
}

std::string numberText(double value) {
  std::ostringstream text;
  text << value;  // 40, 60
  return text.str();
}

std::vector<TableTask> everyTask() {
  std::vector<TableTask> tasks;
  for (const tolmo::PulseTaskFacts& t : tolmo::pulseTaskFacts()) {
    tasks.push_back({1, t.number, t.title, t.count_tag, t.alarm_tag, "null",
                     std::to_string(t.setpoint), unitList({"°C", "K"}),
                     "," + std::to_string(t.setpoint) + ",160,,°C,K"});
  }
  for (const tolmo::StratificationTaskFacts& t : tolmo::stratificationTaskFacts()) {
    tasks.push_back({2, t.number, t.title, t.value_tag, t.alarm_tag, numberText(t.limit), "null",
                     unitList(tolmo::kStratificationValueUnits), numberText(t.limit) + ",,,°C,,"});
  }
  return tasks;
}

// Block i holds one record at second i + 1.
std::string dayFileOf(const std::vector<TableTask>& tasks) {
  tolmo::test::DayFileBytes bytes;
  bytes.text("15.03.2024");
  for (size_t i = 0; i < tasks.size(); ++i) {
    bytes.header(tasks[i].kind, tasks[i].number, 2).i32(0);
    bytes.u32(1).record(static_cast<int32_t>(i + 1), 1.0, 0.0);
  }
  return bytes.str();
}

// The texts of the blocks of a JSON document, each from "    {" to its closing "    }".
std::vector<std::string> jsonBlocks(const std::string& json) {
  std::vector<std::string> blocks;
  size_t at = 0;
  while ((at = json.find("\n    {\n", at)) != std::string::npos) {
    const size_t end = json.find("\n    }", at);
    blocks.push_back(json.substr(at, end - at));
    at = end;
  }
  return blocks;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(TaskFacts, EveryTaskOfTheEngineTablesIsPrintedWithItsFacts) {
  const std::vector<TableTask> tasks = everyTask();
  ASSERT_EQ(tasks.size(), 37u);  // 23 pulsation and 14 stratification tasks
  const dayfile::Decoded decoded = dayfile::decodeDayFile(dayFileOf(tasks));
  ASSERT_FALSE(decoded.error) << decoded.error->message();
  std::ostringstream json;
  dayfile::writeJson(decoded.file, decoded.error, json);
  std::ostringstream csv;
  dayfile::writeCsv(decoded.file, csv);
  const std::vector<std::string> blocks = jsonBlocks(json.str());
  const std::vector<std::string> rows = lines(csv.str());
  ASSERT_EQ(blocks.size(), tasks.size());
  ASSERT_EQ(rows.size(), tasks.size() + 1);  // a header line, then one row per record
  for (size_t i = 0; i < tasks.size(); ++i) {
    const TableTask& t = tasks[i];
    const std::string name = "kind " + std::to_string(t.kind) + " task " + std::to_string(t.number);
    ASSERT_EQ(t.title.find_first_of("\"\\"), std::string::npos) << name << ": quote it by hand";
    const std::string members =
        "      \"task\": " + std::to_string(t.number) + ",\n" +
        "      \"title\": " + quoted(t.title) + ",\n" + "      \"tag\": " + quoted(t.tag) + ",\n" +
        "      \"alarm_tag\": " + quoted(t.alarm_tag) + ",\n" + "      \"limit\": " + t.limit +
        ",\n" + "      \"permitted\": " + t.permitted + ",\n" +
        "      \"swing_threshold\": " + (t.kind == 1 ? "160" : "null") + ",\n" +
        "      \"units\": " + t.units + ",\n";
    EXPECT_NE(blocks[i].find(members), std::string::npos) << name << "\nexpected members:\n"
                                                          << members << "in block:\n"
                                                          << blocks[i];
    const std::string second = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);  // 37 at most
    const std::string kind = t.kind == 1 ? "pulsation" : "stratification";
    const std::string row_head = "2024-03-15T00:00:" + second + "," + std::to_string(t.number) +
                                 "," + t.tag + "," + kind + ",0,";
    EXPECT_EQ(rows[i + 1].rfind(row_head, 0), 0u) << name << "\n" << rows[i + 1];
  }
}

// The task table: a header, then every task of the engine's tables in the order of everyTask()
// (pulsation, then stratification), each kind by task number, a title with a comma quoted.
TEST(TaskFacts, TheTaskTableHasEveryTaskWithItsFactsAndUnits) {
  std::vector<TableTask> tasks = everyTask();
  std::stable_sort(tasks.begin(), tasks.end(), [](const TableTask& a, const TableTask& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
  });
  std::ostringstream table;
  dayfile::writeTaskTable(dayfile::BlockFilter{}, table);
  const std::vector<std::string> rows = lines(table.str());
  ASSERT_EQ(rows.size(), tasks.size() + 1);
  EXPECT_EQ(rows[0],
            "task,tag,kind,title,alarm_tag,limit_C,permitted,swing_threshold_K,delta_t_C,"
            "nozzle_temperature_C,stress_equivalent_K");
  for (size_t i = 0; i < tasks.size(); ++i) {
    const TableTask& t = tasks[i];
    const std::string title_field =
        t.title.find(',') == std::string::npos ? t.title : quoted(t.title);
    const std::string kind = t.kind == 1 ? "pulsation" : "stratification";
    EXPECT_EQ(rows[i + 1], std::to_string(t.number) + "," + t.tag + "," + kind + "," + title_field +
                               "," + t.alarm_tag + "," + t.table_tail);
  }
}

// A known task whose block holds another number of values than the task's samples: the facts of
// the task stay, the units (one per value) are unknown.
TEST(TaskFacts, UnitsAreNullWhenTheValueCountIsNotTheTasks) {
  tolmo::test::DayFileBytes bytes;
  bytes.text("07.03.2012");
  bytes.header(2, 2, 1).i32(0).u32(0);  // the surge line with one value per record
  const dayfile::Decoded decoded = dayfile::decodeDayFile(bytes.str());
  ASSERT_FALSE(decoded.error) << decoded.error->message();
  std::ostringstream json;
  dayfile::writeJson(decoded.file, decoded.error, json);
  EXPECT_NE(json.str().find("      \"tag\": \"10JEF10FM904_XQ01\",\n"
                            "      \"alarm_tag\": \"10JEF10EK904_XQ01\",\n"
                            "      \"limit\": 60,\n"
                            "      \"permitted\": null,\n"
                            "      \"swing_threshold\": null,\n"
                            "      \"units\": null,\n"
                            "      \"value_names\": [\"value1\"],\n"
                            "      \"value_count\": 1,\n"),
            std::string::npos)
      << json.str();
}

// Numbers the engine leaves out, and kinds without a task table: every fact is null.
TEST(TaskFacts, TasksTheEngineDoesNotHaveGetNull) {
  const struct {
    int kind;
    int number;
  } cases[] = {{1, 16}, {1, 22}, {1, 0}, {2, 15}, {2, -1}, {3, 1}, {5, 2}};
  for (const auto& c : cases) {
    tolmo::test::DayFileBytes bytes;
    bytes.text("07.03.2012");
    bytes.header(c.kind, c.number, 2);
    bytes.i32(0).u32(0);  // every result set opens with its count: none
    const dayfile::Decoded decoded = dayfile::decodeDayFile(bytes.str());
    ASSERT_FALSE(decoded.error) << decoded.error->message();
    std::ostringstream json;
    dayfile::writeJson(decoded.file, decoded.error, json);
    EXPECT_NE(json.str().find("      \"title\": null,\n"
                              "      \"tag\": null,\n"
                              "      \"alarm_tag\": null,\n"
                              "      \"limit\": null,\n"
                              "      \"permitted\": null,\n"
                              "      \"swing_threshold\": null,\n"
                              "      \"units\": null,\n"),
              std::string::npos)
        << "kind " << c.kind << " task " << c.number << "\n"
        << json.str();
  }
}

}  // namespace
