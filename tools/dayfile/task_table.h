// Writes the engine's tasks as a CSV table, the companion of the samples' CSV: what the samples'
// rows leave out, each task's title, alarm tag, limit or permitted number, and the unit of each
// value column its rows fill. Joins the samples by tag (or by kind and task). Writes only to the
// given stream.
#ifndef TOLMO_TOOLS_DAYFILE_TASK_TABLE_H_
#define TOLMO_TOOLS_DAYFILE_TASK_TABLE_H_

#include <cstddef>
#include <ostream>

#include "tools/dayfile/block_filter.h"

namespace dayfile {

// Header "task,tag,kind,title,alarm_tag,limit_C,permitted,swing_threshold_K,delta_t_C,
// nozzle_temperature_C,stress_equivalent_K", then one row per task the filter keeps, pulsation
// tasks first, each kind by task number. Returns the number of rows after the header.
//   limit_C            stratification: the permissible value; empty for pulsation
//   permitted          pulsation: the permitted number of full cycles; empty for stratification
//   swing_threshold_K  pulsation: the smallest swing of the stress-equivalent temperature
//                      difference that counts, in its unit; empty for stratification
//   delta_t_C, ...     the unit of that value column in the task's rows ("°C", "K" for
//                      stress_equivalent_K), empty for a column its rows leave empty
size_t writeTaskTable(const BlockFilter& filter, std::ostream& out);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_TASK_TABLE_H_
