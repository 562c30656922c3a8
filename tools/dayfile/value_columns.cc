/*
 * Maps a block's kind and value count to indices into the named export columns, and names the
 * remaining value columns by position.
 */
#include "tools/dayfile/value_columns.h"

#include "engine/daydata/day_file_format.h"
#include "engine/pulsation/pulse_task_facts.h"
#include "engine/stratification/stratification_task_facts.h"

namespace dayfile {

std::vector<size_t> namedValueColumns(int32_t kind, int32_t value_count) {
  if (kind == tolmo::kStratificationBlock && value_count == tolmo::kStratificationValueCount) {
    // The second stratification value gets no column.
    return {0, kNotExported};
  }
  // Pulsation values go to the nozzle temperature and stress columns, in that order.
  if (kind == tolmo::kPulsationBlock && value_count == tolmo::kPulseValueCount) return {1, 2};
  return {};
}

// Index 0 gives "value1".
std::string extraValueColumn(size_t index) { return "value" + std::to_string(index + 1); }

}  // namespace dayfile
