// What the engine's task tables say about the task of a day-data block: its title, tags, the
// limit of a stratification task or the permitted full cycles of a pulsation task, and the units
// of its values. Pulsation and stratification tasks come from the engine's own tables, so the
// reader names them as the day report does; other kinds, and numbers the engine does not use,
// have no facts.
//
// The second value of a pulsation sample, the one whose swings the engine counts, is not a
// temperature: it is a thermal stress at the nozzle given as the temperature difference that
// would cause it (a stress-equivalent temperature difference). The engine forms it from the
// nozzle's temperature history (a Duhamel response to its changes, which fades as the
// temperature settles) plus the temperature weighted by the direct term, and on some nozzles a
// reference temperature (the loop's saturation or hot-leg temperature) weighted too, all in
// degrees. So its swings are stress ranges in kelvin, and its level carries the weighted
// temperatures: -1000 K on a feedwater nozzle at 200 °C is the value, not a fault. The readers
// give its unit as K, and the swing threshold in the same unit.
#ifndef TOLMO_TOOLS_DAYFILE_TASK_FACTS_H_
#define TOLMO_TOOLS_DAYFILE_TASK_FACTS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dayfile {

// The units of a pulsation sample's two values: the nozzle temperature, the stress-equivalent
// temperature difference (above).
inline constexpr const char* kPulseUnits[] = {"°C", "K"};

struct TaskFacts {
  std::string_view title;       // the task title of the day report (UTF-8)
  std::string_view tag;         // pulsation: the cycle count tag; stratification: the value tag
  std::string_view alarm_tag;   // the tag of the task's alarm
  std::optional<double> limit;  // stratification: permissible value, °C
  std::optional<unsigned> permitted;      // pulsation: permitted number of full cycles
  std::optional<double> swing_threshold;  // pulsation: the smallest swing that counts, K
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
