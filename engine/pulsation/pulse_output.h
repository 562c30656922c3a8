// Where the pulsation counters go in the output record: each task's half-cycle count is
// written into the record field of its count tag. Fields without a task (the fourth make-up,
// boron-injection and steam-generator-line slots) are never written.
#ifndef TOLMO_ENGINE_PULSATION_PULSE_OUTPUT_H_
#define TOLMO_ENGINE_PULSATION_PULSE_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/pulsation/pulse_catalogue.h"
#include "engine/runtime/tolmo_records.h"

namespace tolmo {

// The count field of the output record that belongs to the count tag, or nullptr.
int32_t* pulseCountField(CTolmoOutput& output, const std::string& countTag);

// Writes m_count of every task into its field.
void fillPulseCounts(const PulseTasks& tasks, CTolmoOutput* output);

// The same for one catalogue, with each task's field found once: the engine's cycle writes
// the counts of every record through it. The tasks are not owned and must outlive the writer.
class PulseCountWriter {
 public:
  explicit PulseCountWriter(const PulseTasks& tasks);

  void fill(CTolmoOutput* output) const;

 private:
  std::vector<std::pair<const int32_t*, std::size_t>> fields_;  // the count, its byte offset
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_PULSATION_PULSE_OUTPUT_H_
