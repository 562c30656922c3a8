// The smallest and largest stored sample of each value of a block, with their seconds: what an
// overview of many days needs without the samples themselves. Pure; NaN samples are skipped, and
// a value with no other sample has no extremes.
#ifndef TOLMO_TOOLS_DAYFILE_VALUE_EXTREMES_H_
#define TOLMO_TOOLS_DAYFILE_VALUE_EXTREMES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/dayfile/coverage.h"

namespace dayfile {

struct ValueExtremes {
  double min;
  int32_t min_second;  // of the first record that holds the minimum
  double max;
  int32_t max_second;  // of the first record that holds the maximum
};

struct RecordSummary {
  size_t record_count = 0;
  // One entry per value index, empty where every sample of that value is NaN or there are no
  // records.
  std::vector<std::optional<ValueExtremes>> extremes;
  std::optional<Coverage> coverage;  // of the records' first value (coverage.h)
};

// The summary of records laid out flat as in a block: second i goes with values
// [i * value_count, (i + 1) * value_count).
RecordSummary summarizeRecords(int32_t value_count, const std::vector<int32_t>& seconds,
                               const std::vector<double>& values);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_VALUE_EXTREMES_H_
