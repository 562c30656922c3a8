// What the engine's task tables say about the task of a day-data block: its title, tags, the
// limit of a stratification task or the permitted full cycles of a pulsation task, and the units
// of its values. Pulsation and stratification tasks come from the engine's own tables, so the
// reader names them as the day report does; other kinds, and numbers the engine does not use,
// have no facts.
#ifndef TOLMO_TOOLS_DAYFILE_TASK_FACTS_H_
#define TOLMO_TOOLS_DAYFILE_TASK_FACTS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dayfile {

struct TaskFacts {
  std::string_view title;       // the task title of the day report (UTF-8)
  std::string_view tag;         // pulsation: the cycle count tag; stratification: the value tag
  std::string_view alarm_tag;   // the tag of the task's alarm
  std::optional<double> limit;  // stratification: permissible value, °C
  std::optional<unsigned> permitted;      // pulsation: permitted number of full cycles
  std::optional<double> swing_threshold;  // pulsation: the smallest swing that counts, °C
  std::vector<std::string_view> units;    // one per value of a sample ("" for a value without one)
};

// The facts of the task, or nothing when the engine has no task of that kind and number. The
// texts point into the engine's tables, which live as long as the program.
std::optional<TaskFacts> taskFacts(int32_t kind, int32_t number);

struct TaskKey {
  int32_t kind;
  int32_t number;
};

// Every task the engine has: the pulsation tasks, then the stratification tasks, each kind by
// task number.
std::vector<TaskKey> engineTasks();

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_TASK_FACTS_H_
