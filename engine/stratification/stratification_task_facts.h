// The fourteen stratification tasks as everything that knows them sees them: the catalogue that
// computes them, the day report, and the readers of the day-data file. One row per task with its
// number (the block's task number in the day-data file), texts, tags, limit and sensor layout.
// The table is built once and never changes.
#ifndef TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_TASK_FACTS_H_
#define TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_TASK_FACTS_H_

#include <string>
#include <vector>

#include "engine/stratification/duhamel_constant_sets.h"
#include "engine/stratification/stratification_info.h"

namespace tolmo {

struct StratificationTaskFacts {
  TypeStratificationTask layout;  // also says which section: hot leg, cold leg, feedwater line...
  int loop;                       // loop or steam generator 1 to 4; 0 for the pressurizer
  int number;                     // 1 to 14, unique
  std::string title;              // the task title of the day report
  std::string value_tag;          // tag of the day maximum, the report's message identifier
  std::string value_text;
  std::string alarm_tag;  // tag of the exceedance alarm
  std::string alarm_text;
  double limit;  // permissible stratification value, °C, compared by magnitude
  TypeDuhamelIntegral duhamel;
  int sectors;  // one integrator per sector
};

// Every sample of a stratification task holds two values: the stratification value (°C) and
// 0.0.
constexpr int kStratificationValueCount = 2;
inline constexpr const char* kStratificationValueUnits[kStratificationValueCount] = {"°C", ""};

// The fourteen tasks in list order: hot legs 1 to 4, cold legs 1 to 4, feedwater lines 1 to 4,
// the surge line, the spray nozzle.
const std::vector<StratificationTaskFacts>& stratificationTaskFacts();

// The task with that number, or nullptr.
const StratificationTaskFacts* findStratificationTask(int number);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_TASK_FACTS_H_
