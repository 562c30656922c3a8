/*
 * Makes one pass over the flat records and keeps, for each value index, the first-seen minimum and
 * maximum with their seconds; coverage comes from coverageOf.
 */
#include "tools/dayfile/value_extremes.h"

#include <cmath>

namespace dayfile {

RecordSummary summarizeRecords(int32_t value_count, const std::vector<int32_t>& seconds,
                               const std::vector<double>& values) {
  const auto n = static_cast<size_t>(value_count);
  RecordSummary summary{seconds.size(), std::vector<std::optional<ValueExtremes>>(n),
                        coverageOf(value_count, seconds, values)};
  for (size_t i = 0; i < seconds.size(); ++i) {
    // The values must hold seconds.size() * n entries; with n = 2, record 3 starts at element 6.
    const double* record = values.data() + i * n;
    for (size_t v = 0; v < n; ++v) {
      const double value = record[v];
      if (std::isnan(value)) continue;
      std::optional<ValueExtremes>& e = summary.extremes[v];
      // The first non-NaN sample sets both extremes, so a value with a single sample has min equal
      // to max at the same second.
      if (!e) {
        e = ValueExtremes{value, seconds[i], value, seconds[i]};
        continue;
      }
      // Strict comparisons: a tie keeps the earlier record.
      if (value < e->min) {
        e->min = value;
        e->min_second = seconds[i];
      }
      if (value > e->max) {
        e->max = value;
        e->max_second = seconds[i];
      }
    }
  }
  return summary;
}

}  // namespace dayfile
