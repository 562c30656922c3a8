// Where the pulsation counters go in the output record: each task's half-cycle count is
// written into the record field of its count tag. Fields without a task (the fourth make-up,
// boron-injection and steam-generator-line slots) are never written.
#ifndef TOLMO_ENGINE_PULSATION_PULSE_OUTPUT_H_
#define TOLMO_ENGINE_PULSATION_PULSE_OUTPUT_H_

#include <cstdint>
#include <string>

#include "engine/pulsation/pulse_catalogue.h"
#include "engine/runtime/tolmo_records.h"

namespace tolmo {

// The count field of the output record that belongs to the count tag, or nullptr.
int32_t* pulseCountField(CTolmoOutput& output, const std::string& countTag);

// Writes m_count of every task into its field.
void fillPulseCounts(const PulseTasks& tasks, CTolmoOutput* output);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_PULSATION_PULSE_OUTPUT_H_
