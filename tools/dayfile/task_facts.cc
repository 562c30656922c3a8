/*
 * Looks up a task in the engine's pulsation or stratification tables and gathers its title, tags,
 * limit or permitted number and value units into one TaskFacts. It also lists every task those
 * tables hold, ordered by kind and then number.
 */
#include "tools/dayfile/task_facts.h"

#include <algorithm>
#include <iterator>

#include "engine/daydata/day_file_format.h"
#include "engine/pulsation/pulse_task_facts.h"
#include "engine/stratification/stratification_task_facts.h"

namespace dayfile {
namespace {

// The engine's tables give both pulsation values in °C; the second is a temperature difference.
static_assert(std::size(kPulseUnits) == tolmo::kPulseValueCount, "one unit per value");

// Builds one view per entry of a fixed array of C strings; N is taken from the array's own type,
// so the count cannot drift from the list.
template <std::size_t N>
std::vector<std::string_view> units(const char* const (&list)[N]) {
  return std::vector<std::string_view>(std::begin(list), std::end(list));
}

}  // namespace

std::optional<TaskFacts> taskFacts(int32_t kind, int32_t number) {
  if (kind == tolmo::kPulsationBlock) {
    const tolmo::PulseTaskFacts* task = tolmo::findPulseTask(number);
    if (task == nullptr) return std::nullopt;
    // A pulsation task has no limit, and its swing threshold is the engine's single pulsation
    // threshold, the same for every task.
    return TaskFacts{task->title,    task->count_tag,        task->alarm_tag,   std::nullopt,
                     task->setpoint, tolmo::kPulseThreshold, units(kPulseUnits)};
  }
  if (kind == tolmo::kStratificationBlock) {
    const tolmo::StratificationTaskFacts* task = tolmo::findStratificationTask(number);
    if (task == nullptr) return std::nullopt;
    return TaskFacts{task->title,
                     task->value_tag,
                     task->alarm_tag,
                     task->limit,
                     std::nullopt,
                     std::nullopt,
                     units(tolmo::kStratificationValueUnits)};
  }
  return std::nullopt;
}

std::vector<TaskKey> engineTasks() {
  std::vector<TaskKey> tasks;
  for (const tolmo::PulseTaskFacts& task : tolmo::pulseTaskFacts()) {
    tasks.push_back({tolmo::kPulsationBlock, task.number});
  }
  for (const tolmo::StratificationTaskFacts& task : tolmo::stratificationTaskFacts()) {
    tasks.push_back({tolmo::kStratificationBlock, task.number});
  }
  // Orders by kind value, then by task number, whatever order the engine's tables list their tasks
  // in.
  std::sort(tasks.begin(), tasks.end(), [](const TaskKey& a, const TaskKey& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
  });
  return tasks;
}

}  // namespace dayfile
