// Where each stratification task stands in the output record: its day maximum, and its last
// value where the record holds one (the legs and the surge line; the feedwater lines and the
// spray nozzle have only their maximum there). Readers of the record find a task's fields here.
#ifndef TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_OUTPUT_H_
#define TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_OUTPUT_H_

#include "engine/runtime/tolmo_records.h"
#include "engine/stratification/stratification_task_facts.h"

namespace tolmo {

// The field of the task's day maximum (signed, largest magnitude), or nullptr for a task the
// record has no field for.
const double* stratificationMaxField(const CTolmoOutput& output,
                                     const StratificationTaskFacts& task);

// The field of the task's last value, or nullptr where the record holds none.
const double* stratificationValueField(const CTolmoOutput& output,
                                       const StratificationTaskFacts& task);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_OUTPUT_H_
