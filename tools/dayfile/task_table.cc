/*
 * Writes one CSV row per engine task the filter keeps, filling each row from taskFacts. Each task
 * value's unit is placed under the named value column that value is exported to. Tasks without
 * facts are skipped and left out of the returned count.
 */
#include "tools/dayfile/task_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tools/dayfile/day_file.h"
#include "tools/dayfile/task_facts.h"
#include "tools/dayfile/text_format.h"
#include "tools/dayfile/value_columns.h"

namespace dayfile {
namespace {

template <typename Number>
std::string cell(const std::optional<Number>& value) {
  // An empty optional gives an empty cell; floating values use the shortest round-trip text,
  // integers use to_string.
  if (!value) return "";
  if constexpr (std::is_floating_point_v<Number>) return numberText(*value);
  return std::to_string(*value);
}

// The unit of each named value column in the task's rows, empty where its rows leave it.
std::vector<std::string_view> columnUnits(int32_t kind, const TaskFacts& facts) {
  std::vector<std::string_view> units(kNamedValueColumnCount);
  const std::vector<size_t> named =
      namedValueColumns(kind, static_cast<int32_t>(facts.units.size()));
  for (size_t v = 0; v < named.size(); ++v) {
    // namedValueColumns gives, for each value of the task, its column index or kNotExported; only
    // exported values set a unit, and the other columns stay empty.
    if (named[v] != kNotExported) units[named[v]] = facts.units[v];
  }
  return units;
}

void writeTask(const TaskKey& key, const TaskFacts& facts, std::ostream& out) {
  out << key.number << ',' << csvField(facts.tag) << ',' << kindName(key.kind) << ','
      << csvField(facts.title) << ',' << csvField(facts.alarm_tag) << ',' << cell(facts.limit)
      << ',' << cell(facts.permitted) << ',' << cell(facts.swing_threshold);
  for (std::string_view unit : columnUnits(key.kind, facts)) out << ',' << csvField(unit);
  out << '\n';
}

}  // namespace

size_t writeTaskTable(const BlockFilter& filter, std::ostream& out) {
  // The fixed header names must stay in the order writeTask writes its fields, followed by one
  // name per named value column.
  out << "task,tag,kind,title,alarm_tag,limit_C,permitted,swing_threshold_K";
  for (std::string_view name : kNamedValueColumns) out << ',' << name;
  out << '\n';
  size_t rows = 0;
  for (const TaskKey& key : engineTasks()) {
    if (!filter.matches(key.kind, key.number)) continue;
    if (const std::optional<TaskFacts> facts = taskFacts(key.kind, key.number)) {
      writeTask(key, *facts, out);
      ++rows;
    }
  }
  return rows;
}

}  // namespace dayfile
