/*
 * Renders the metrics text from a snapshot as lists of families, each holding a name, a type, a
 * help line and its samples. The run's families come first, then the stratification tasks', then
 * the pulsation tasks'. A task family picks the tasks of one kind and reads one figure from each
 * through a function, skipping tasks whose figure is empty. A family can therefore end with no
 * samples, and append then leaves it out whole, HELP and TYPE lines included.
 */
#include "engine/service/status_metrics.h"

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "engine/runtime/json_text.h"

namespace tolmo {
namespace {

struct Sample {
  // The labels are kept as finished text with their braces, so a sample line is just name, labels,
  // a space and the value.
  std::string labels;  // "{name=\"value\",...}" or empty
  double value;
};

struct Family {
  const char* name;
  const char* type;
  const char* help;
  std::vector<Sample> samples;
};

// A task's figure for a family, nothing where the task has none.
using TaskFigure = std::function<std::optional<double>(const TaskStatus&)>;

std::string label(const char* name, std::string_view value) {
  // Only the value is quoted and escaped; the label name is written as given.
  return std::string(name) + "=" + metricLabelValue(value);
}

// {section="TAG"} or {nozzle="TAG"}, with more labels after it when given.
std::string taskLabels(const TaskStatus& task, const std::string& more = std::string()) {
  // The first label's name follows the kind; a stratification task tagged X with `task="3"` as
  // more gives {section="X",task="3"}.
  const char* name = task.kind == TaskKind::kPulsation ? "nozzle" : "section";
  return "{" + label(name, task.tag) + (more.empty() ? "" : "," + more) + "}";
}

// kOk breaks out to the final return 0; any value not listed also gives 0.
double alarmLevel(TaskState state) {
  switch (state) {
    case TaskState::kOk:
      break;
    case TaskState::kWarning:
      return 1;
    case TaskState::kAlarm:
      return 2;
  }
  return 0;
}

std::vector<Sample> unlabelled(std::optional<double> value) {
  // An empty figure gives no sample, so the family is left out of the text.
  if (!value) return {};
  return {{"", *value}};
}

std::optional<double> secondsOf(const std::optional<timespec>& time) {
  if (!time) return std::nullopt;
  return unixSeconds(*time);
}

std::vector<Sample> recoverySamples(RecoveryState current) {
  std::vector<Sample> samples;
  // All four states are always written, with 1 only on the current one; resumed gives off 0, on 0,
  // resumed 1, disabled 0.
  for (RecoveryState state : {RecoveryState::kOff, RecoveryState::kOn, RecoveryState::kResumed,
                              RecoveryState::kDisabled}) {
    samples.push_back(
        {"{" + label("state", recoveryStateText(state)) + "}", state == current ? 1.0 : 0.0});
  }
  return samples;
}

std::vector<Sample> taskSamples(const std::vector<TaskStatus>& tasks, TaskKind kind,
                                const TaskFigure& figure) {
  std::vector<Sample> samples;
  for (const TaskStatus& task : tasks) {
    if (task.kind != kind) continue;
    // A figure that is present but NaN still makes a sample; metricValue prints it as NaN.
    if (const std::optional<double> value = figure(task)) {
      samples.push_back({taskLabels(task), *value});
    }
  }
  return samples;
}

// 1 for every task of the kind, its number and title as labels.
std::vector<Sample> infoSamples(const std::vector<TaskStatus>& tasks, TaskKind kind) {
  std::vector<Sample> samples;
  for (const TaskStatus& task : tasks) {
    if (task.kind != kind) continue;
    // The info sample carries the tag, the task number and the title as labels, with a value of 1.
    samples.push_back({taskLabels(task, label("task", std::to_string(task.number)) + "," +
                                            label("title", task.title)),
                       1});
  }
  return samples;
}

// The alarm level of a task with a figure to judge: its day maximum or its full cycles.
std::optional<double> judgedLevel(const TaskStatus& task) {
  // Before the first record both figures are empty, so the task has no alarm-level sample instead
  // of a level of 0.
  if (!task.day_max && !task.full_cycles) return std::nullopt;
  return alarmLevel(task.state);
}

std::vector<Family> runFamilies(const StatusSnapshot& status) {
  return {
      {"tolmo_build_info",
       "gauge",
       "The engine's version, as a label; always 1.",
       {{"{" + label("version", status.engine_version) + "}", 1}}},
      {"tolmo_start_time_seconds", "gauge", "When the engine started, Unix time in seconds.",
       unlabelled(unixSeconds(status.start))},
      {"tolmo_last_record_timestamp_seconds", "gauge",
       "The time stamp of the last record taken, Unix time in seconds.",
       unlabelled(secondsOf(status.last_record))},
      {"tolmo_last_record_arrival_timestamp_seconds", "gauge",
       "When the last record taken arrived, by the wall clock, Unix time in seconds.",
       unlabelled(secondsOf(status.last_arrival))},
      {"tolmo_records_total", "counter", "Records taken by this run of the engine.",
       unlabelled(static_cast<double>(status.records))},
      {"tolmo_warnings_total", "counter", "Lines of warning the engine printed in this run.",
       unlabelled(static_cast<double>(status.warnings))},
      {"tolmo_recovery_state", "gauge", "The crash recovery's state: 1 for the current one.",
       recoverySamples(status.recovery)},
  };
}

std::vector<Family> stratificationFamilies(const std::vector<TaskStatus>& tasks) {
  const TaskKind kind = TaskKind::kStratification;
  return {
      {"tolmo_stratification_delta_t_celsius", "gauge",
       "The last stratification value of the section: the temperature difference across it, in "
       "degrees Celsius.",
       taskSamples(tasks, kind, [](const TaskStatus& task) { return task.value; })},
      {"tolmo_stratification_day_max_delta_t_celsius", "gauge",
       "The day's stratification value of the largest magnitude, signed, in degrees Celsius.",
       taskSamples(tasks, kind, [](const TaskStatus& task) { return task.day_max; })},
      {"tolmo_stratification_limit_celsius", "gauge",
       "The permitted stratification value of the section, by magnitude, in degrees Celsius.",
       taskSamples(tasks, kind, [](const TaskStatus& task) { return task.limit; })},
      {"tolmo_stratification_alarm_level", "gauge",
       "The day's maximum against the limit: 0 below 80 %, 1 from 80 %, 2 above the limit.",
       taskSamples(tasks, kind, judgedLevel)},
      {"tolmo_stratification_section_info", "gauge",
       "The section's task number and title; always 1.", infoSamples(tasks, kind)},
  };
}

std::vector<Family> pulsationFamilies(const std::vector<TaskStatus>& tasks) {
  const TaskKind kind = TaskKind::kPulsation;
  // The generic lambda turns an optional unsigned or 64-bit count into an optional double, keeping
  // empty as empty.
  const auto asNumber = [](const auto& figure) -> std::optional<double> {
    if (!figure) return std::nullopt;
    return static_cast<double>(*figure);
  };
  return {
      {"tolmo_pulsation_half_cycles_total", "counter",
       "Half-cycles counted at the nozzle since the engine started, or since the start of the "
       "saved state it went on from.",
       taskSamples(tasks, kind, [](const TaskStatus& task) { return task.value; })},
      {"tolmo_pulsation_full_cycles", "gauge",
       "Full cycles counted at the nozzle so far: the half-cycles halved, rounded down.",
       taskSamples(tasks, kind,
                   [&asNumber](const TaskStatus& task) { return asNumber(task.full_cycles); })},
      {"tolmo_pulsation_permitted_full_cycles", "gauge",
       "The permitted number of full cycles of the nozzle.",
       taskSamples(tasks, kind,
                   [&asNumber](const TaskStatus& task) { return asNumber(task.permitted); })},
      {"tolmo_pulsation_alarm_level", "gauge",
       "Full cycles against the permitted number: 0 below 80 %, 1 from 80 %, 2 above it.",
       taskSamples(tasks, kind, judgedLevel)},
      {"tolmo_pulsation_nozzle_info", "gauge", "The nozzle's task number and title; always 1.",
       infoSamples(tasks, kind)},
  };
}

void append(const std::vector<Family>& families, std::string& text) {
  for (const Family& family : families) {
    // A family without samples writes nothing, not even its HELP and TYPE lines.
    if (family.samples.empty()) continue;
    text += std::string("# HELP ") + family.name + " " + family.help + "\n";
    text += std::string("# TYPE ") + family.name + " " + family.type + "\n";
    for (const Sample& sample : family.samples) {
      text += family.name + sample.labels + " " + metricValue(sample.value) + "\n";
    }
  }
}

}  // namespace

std::string statusMetrics(const StatusSnapshot& status) {
  std::string text;
  append(runFamilies(status), text);
  // Stratification families come before pulsation ones whatever order the tasks are in, since each
  // list picks its own kind.
  append(stratificationFamilies(status.tasks), text);
  append(pulsationFamilies(status.tasks), text);
  return text;
}

std::string metricLabelValue(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // The backslash and the double quote get a backslash before them: a"b becomes "a\"b".
    if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      // A line feed becomes the two characters backslash and n.
      quoted += "\\n";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string metricValue(double value) {
  // NaN and the infinities are spelled out; every finite value goes to numberText.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "+Inf";
  return numberText(value);
}

}  // namespace tolmo
