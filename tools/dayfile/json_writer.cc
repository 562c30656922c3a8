#include "tools/dayfile/json_writer.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/dayfile/task_facts.h"
#include "tools/dayfile/text_format.h"

namespace dayfile {
namespace {

// "second": 3600, "time": "01:00:00" — the two members every entry of a day opens with.
std::string secondMembers(int32_t second) {
  return "\"second\": " + std::to_string(second) + ", \"time\": \"" + timeText(second) + "\"";
}

std::string entry(const PulsePoint& p) {
  return "{\"kind\": " + std::to_string(p.kind) + ", " + secondMembers(p.second) +
         ", \"value1\": " + jsonNumber(p.value1) + ", \"value2\": " + jsonNumber(p.value2) + "}";
}

std::string entry(const StratifResidual& r) {
  return "{" + secondMembers(r.second) + ", \"value1\": " + jsonNumber(r.value1) +
         ", \"value2\": " + jsonNumber(r.value2) + ", \"value3\": " + jsonNumber(r.value3) + "}";
}

std::string entry(const McpResidual& r) {
  std::string pairs;
  for (const McpPair& pair : r.pairs) {
    if (!pairs.empty()) pairs += ", ";
    pairs +=
        "{\"key\": " + std::to_string(pair.key) + ", \"value\": " + jsonNumber(pair.value) + "}";
  }
  return "{" + secondMembers(r.second) + ", \"pairs\": [" + pairs + "]}";
}

std::string entry(const TemperatureResidual& r) {
  return "{" + secondMembers(r.second) + ", \"value\": " + jsonNumber(r.value) + "}";
}

const char* resultName(const ResultSet& result) {
  static const char* const kNames[] = {"points", "residuals", "mcp_residuals",
                                       "temperature_residuals"};
  return kNames[result.index()];
}

// `"name": [` then one entry per line, or `"name": []`, at the indent of a block member.
template <typename Entry>
void writeList(const char* name, const std::vector<Entry>& entries, std::ostream& out) {
  out << "      \"" << name << "\": [";
  const char* separator = "\n";
  for (const Entry& e : entries) {
    out << separator << "        " << entry(e);
    separator = ",\n";
  }
  out << (entries.empty() ? "]" : "\n      ]");
}

std::string recordEntry(const Block& block, size_t index) {
  const auto n = static_cast<size_t>(block.value_count);
  std::string values;
  for (size_t v = 0; v < n; ++v) {
    if (v > 0) values += ", ";
    values += jsonNumber(block.record_values[index * n + v]);
  }
  return "{" + secondMembers(block.record_seconds[index]) + ", \"values\": [" + values + "]}";
}

void writeRecords(const Block& block, std::ostream& out) {
  out << "      \"records\": [";
  for (size_t i = 0; i < block.record_seconds.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "        " << recordEntry(block, i);
  }
  out << (block.record_seconds.empty() ? "]\n" : "\n      ]\n");
}

// A text member of the task's facts as a JSON string, or null for an unknown task.
std::string textOrNull(const std::optional<TaskFacts>& facts, std::string_view TaskFacts::*text) {
  return facts ? jsonString((*facts).*text) : "null";
}

// ["°C", "°C"]: one unit per value, or null when the task is unknown or the block's values are
// not the task's.
std::string unitsValue(const std::optional<TaskFacts>& facts, int32_t value_count) {
  if (!facts || facts->units.size() != static_cast<size_t>(value_count)) return "null";
  std::string list;
  for (std::string_view unit : facts->units) list += (list.empty() ? "" : ", ") + jsonString(unit);
  return "[" + list + "]";
}

void writeBlock(const Block& block, std::ostream& out) {
  const std::optional<TaskFacts> facts = taskFacts(block.kind, block.number);
  const bool has_limit = facts && facts->limit;
  const bool has_permitted = facts && facts->permitted;
  out << "    {\n"
      << "      \"offset\": " << block.offset << ",\n"
      << "      \"kind\": " << block.kind << ",\n"
      << "      \"task\": " << block.number << ",\n"
      << "      \"title\": " << textOrNull(facts, &TaskFacts::title) << ",\n"
      << "      \"tag\": " << textOrNull(facts, &TaskFacts::tag) << ",\n"
      << "      \"alarm_tag\": " << textOrNull(facts, &TaskFacts::alarm_tag) << ",\n"
      << "      \"limit\": " << (has_limit ? jsonNumber(*facts->limit) : "null") << ",\n"
      << "      \"permitted\": " << (has_permitted ? std::to_string(*facts->permitted) : "null")
      << ",\n"
      << "      \"units\": " << unitsValue(facts, block.value_count) << ",\n"
      << "      \"value_count\": " << block.value_count << ",\n";
  std::visit([&](const auto& entries) { writeList(resultName(block.result), entries, out); },
             block.result);
  out << ",\n";
  writeRecords(block, out);
  out << "    }";
}

std::string errorValue(const std::optional<DecodeError>& error) {
  if (!error) return "null";
  return "{\"offset\": " + std::to_string(error->offset) +
         ", \"expected\": " + jsonString(error->expected) +
         ", \"found\": " + jsonString(error->found) + "}";
}

}  // namespace

void writeJson(const DayFile& file, const std::optional<DecodeError>& error, std::ostream& out) {
  out << "{\n  \"date\": " << (file.date ? jsonString(*file.date) : "null") << ",\n";
  out << "  \"blocks\": [";
  for (size_t i = 0; i < file.blocks.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n");
    writeBlock(file.blocks[i], out);
  }
  out << (file.blocks.empty() ? "],\n" : "\n  ],\n");
  out << "  \"error\": " << errorValue(error) << "\n}\n";
}

}  // namespace dayfile
