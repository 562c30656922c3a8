/*
 * Builds one TaskStatus per configured task, all pulsation tasks first and then all stratification
 * tasks, from each task's fixed facts. When an output record is given, fields found in it by the
 * task's tags fill in the value, the day maximum or the cycle count, and the alarm state.
 */
#include "engine/service/status_tasks.h"

#include <cmath>
#include <string>

#include "engine/pulsation/pulse_output.h"
#include "engine/pulsation/pulse_task_facts.h"
#include "engine/stratification/stratification_output.h"
#include "engine/stratification/stratification_task_facts.h"

namespace tolmo {
namespace {

// What a pulsation task's value, the record's counter, counts.
const char kHalfCyclesUnit[] = "half-cycles";

TaskStatus pulsationStatus(const PulseTaskFacts& facts, const CTolmoOutput* output) {
  TaskStatus task;
  task.kind = TaskKind::kPulsation;
  task.number = facts.number;
  task.tag = facts.count_tag;
  task.title = facts.title;
  task.unit = kHalfCyclesUnit;
  task.permitted = facts.setpoint;
  if (output == nullptr) return task;
  CTolmoOutput record = *output;  // the field lookup takes a record it could write
  const int32_t* count = pulseCountField(record, facts.count_tag);
  // A count tag not found in the record leaves only the facts, with the state still ok.
  if (count == nullptr) return task;
  task.value = *count;
  // Integer division rounds down: 7 half-cycles give 3 full cycles.
  task.full_cycles = *count / 2;
  // The state judges the full cycles, not the half-cycles, against the permitted number.
  task.state = alarmState(static_cast<double>(*task.full_cycles), facts.setpoint);
  return task;
}

TaskStatus stratificationStatus(const StratificationTaskFacts& facts, const CTolmoOutput* output) {
  TaskStatus task;
  task.kind = TaskKind::kStratification;
  task.number = facts.number;
  task.tag = facts.value_tag;
  task.title = facts.title;
  task.unit = kStratificationValueUnits[0];
  task.limit = facts.limit;
  if (output == nullptr) return task;
  // The value and the day maximum are looked up independently; the state follows the day maximum
  // alone.
  if (const double* value = stratificationValueField(*output, facts)) task.value = *value;
  if (const double* day_max = stratificationMaxField(*output, facts)) {
    task.day_max = *day_max;
    task.state = alarmState(*day_max, facts.limit);
  }
  return task;
}

}  // namespace

TaskState alarmState(double used, double whole) { return severityOf(used, whole); }

std::vector<TaskStatus> taskStatuses(const CTolmoOutput* output) {
  std::vector<TaskStatus> tasks;
  // The tasks appear in the order the fact lists give them.
  for (const PulseTaskFacts& facts : pulseTaskFacts()) {
    tasks.push_back(pulsationStatus(facts, output));
  }
  for (const StratificationTaskFacts& facts : stratificationTaskFacts()) {
    tasks.push_back(stratificationStatus(facts, output));
  }
  return tasks;
}

}  // namespace tolmo
