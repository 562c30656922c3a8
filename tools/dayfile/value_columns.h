// The names the exports give the values of a block, one fact shared by the CSV columns and the
// JSON "value_names": a stratification sample holds the stratification value (delta_t_C) and an
// always-zero second value that is not exported; a pulsation sample holds the nozzle temperature
// and the value whose swings are counted, a thermal stress given as the temperature difference
// that would cause it (stress_equivalent_K, in kelvin: its swings count, its level is no
// temperature; task_facts.h). Other kinds, and blocks whose value count is not their kind's,
// have no named values: their values are value1 to valueN.
#ifndef TOLMO_TOOLS_DAYFILE_VALUE_COLUMNS_H_
#define TOLMO_TOOLS_DAYFILE_VALUE_COLUMNS_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace dayfile {

// The named value columns of the CSV, in their order.
inline constexpr std::string_view kNamedValueColumns[] = {"delta_t_C", "nozzle_temperature_C",
                                                          "stress_equivalent_K"};
inline constexpr size_t kNamedValueColumnCount = std::size(kNamedValueColumns);

// The column of each value of a block of that kind and value count: an index into
// kNamedValueColumns, or kNotExported for a value the exports leave out. Empty when the block
// has no named values.
inline constexpr size_t kNotExported = static_cast<size_t>(-1);
std::vector<size_t> namedValueColumns(int32_t kind, int32_t value_count);

// The name of extra value column i (from 0): "value1", "value2", ...
std::string extraValueColumn(size_t index);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_VALUE_COLUMNS_H_
