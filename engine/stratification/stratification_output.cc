/*
 * Maps a task's layout and loop number to the address of its field in the output record that
 * fillOutputData fills each cycle. Loop-indexed groups are picked by loop 1 to kLoops, and an
 * out-of-range loop or an unhandled layout yields nullptr.
 */
#include "engine/stratification/stratification_output.h"

#include "engine/runtime/channel_table.h"

namespace tolmo {
namespace {

// Element n - 1 of a four-element group belongs to loop (or steam generator) n.
const double* loopField(const double (&group)[kLoops], int loop) {
  // Example: loop 3 gives &group[2], while loop 0, which the surge line and spray nozzle carry,
  // gives nullptr.
  return loop >= 1 && loop <= kLoops ? &group[loop - 1] : nullptr;
}

}  // namespace

const double* stratificationMaxField(const CTolmoOutput& output,
                                     const StratificationTaskFacts& task) {
  switch (task.layout) {
    case StratTaskHotLeg:
      return loopField(output.max_hot_leg, task.loop);
    case StratTaskColdLeg:
      return loopField(output.max_cold_leg, task.loop);
    case StratTaskFeedwater:
      return loopField(output.max_feedwater, task.loop);
    case StratTaskSurgeLine:
      return &output.max_surge;
    case StratTaskSprayNozzle:
      return &output.max_spray;
    default:
      return nullptr;
  }
}

const double* stratificationValueField(const CTolmoOutput& output,
                                       const StratificationTaskFacts& task) {
  switch (task.layout) {
    case StratTaskHotLeg:
      return loopField(output.value_hot_leg, task.loop);
    case StratTaskColdLeg:
      return loopField(output.value_cold_leg, task.loop);
    case StratTaskSurgeLine:
      return &output.value_surge;
    // Feedwater and spray nozzle land here, since the record keeps only their maxima.
    default:
      return nullptr;
  }
}

}  // namespace tolmo
