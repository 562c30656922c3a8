/*
 * Builds the text of status.json by hand: each member is a quoted name joined to a value already
 * rendered as JSON text, and the members are joined with commas and line breaks. Empty optionals
 * render as null, times as fractional Unix seconds. The task list puts each task's object on its
 * own indented line inside the array.
 */
#include "engine/service/status_json.h"

#include <optional>

#include "engine/runtime/json_text.h"

namespace tolmo {
namespace {

template <typename Number>
std::string numberOrNull(const std::optional<Number>& value) {
  // The number is cast to double so that unsigned and 64-bit counts go through the same jsonNumber
  // rendering; an empty optional gives the bare word null.
  return value ? jsonNumber(static_cast<double>(*value)) : "null";
}

std::string timeOrNull(const std::optional<timespec>& time) {
  return time ? jsonNumber(unixSeconds(*time)) : "null";
}

std::string member(const char* name, const std::string& value) {
  // The name is written between quotes as given, with no escaping; every caller passes a fixed
  // literal.
  return std::string("\"") + name + "\": " + value;
}

std::string taskLine(const TaskStatus& task) {
  // The task number goes through std::to_string, so it prints as an integer; the text members go
  // through jsonString.
  return "{" + member("kind", jsonString(taskKindText(task.kind))) + ", " +
         member("task", std::to_string(task.number)) + ", " + member("tag", jsonString(task.tag)) +
         ", " + member("title", jsonString(task.title)) + ", " +
         member("value", numberOrNull(task.value)) + ", " + member("unit", jsonString(task.unit)) +
         ", " + member("limit", numberOrNull(task.limit)) + ", " +
         member("permitted", numberOrNull(task.permitted)) + ", " +
         member("day_max", numberOrNull(task.day_max)) + ", " +
         member("full_cycles", numberOrNull(task.full_cycles)) + ", " +
         member("state", jsonString(alarmStateText(task.state))) + "}";
}

std::string taskList(const std::vector<TaskStatus>& tasks) {
  // An empty list stays on one line as [].
  if (tasks.empty()) return "[]";
  std::string list = "[";
  // The first task gets no comma before it; two tasks give "[", a break, "{...}", a comma and a
  // break, "{...}", then a break and "  ]".
  const char* separator = "\n    ";
  for (const TaskStatus& task : tasks) {
    list += separator + taskLine(task);
    separator = ",\n    ";
  }
  return list + "\n  ]";
}

}  // namespace

std::string statusJson(const StatusSnapshot& status) {
  // The order of this array is the order of the members in the file.
  const std::string members[] = {
      member("schema_version", std::to_string(kStatusSchemaVersion)),
      member("engine_version", jsonString(status.engine_version)),
      member("live_interval_seconds", std::to_string(status.live_interval)),
      member("start_time", jsonNumber(unixSeconds(status.start))),
      member("written_time", jsonNumber(unixSeconds(status.written))),
      member("last_record_time", timeOrNull(status.last_record)),
      member("last_record_arrival_time", timeOrNull(status.last_arrival)),
      member("records_taken", std::to_string(status.records)),
      member("records_per_second", jsonNumber(status.records_per_second)),
      member("recovery", jsonString(recoveryStateText(status.recovery))),
      member("warnings", std::to_string(status.warnings)),
      member("zone", jsonString(status.zone)),
      member("utc_offset", jsonString(status.utc_offset)),
      member("tasks", taskList(status.tasks)),
  };
  // The same separator pattern as the task list; the object ends with a line break after its
  // closing brace.
  std::string json = "{";
  const char* separator = "\n  ";
  for (const std::string& line : members) {
    json += separator + line;
    separator = ",\n  ";
  }
  return json + "\n}\n";
}

}  // namespace tolmo
