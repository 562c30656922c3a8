/*
 * Measures the gaps in a task's samples: coverageOf sums each forward step that is too long to be
 * held or that opens on a NaN first value, and Coverage relates that sum to the first-to-last
 * span.
 */
#include "tools/dayfile/coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dayfile {

std::optional<double> Coverage::gapShare() const {
  // A span of 0 s gives no share, which complete() takes as complete.
  if (last_second <= first_second) return std::nullopt;
  return static_cast<double>(gap_seconds) / (last_second - first_second);
}

bool Coverage::complete() const {
  const std::optional<double> share = gapShare();
  return !share || *share <= kIncompleteShare;
}

std::optional<Coverage> coverageOf(int32_t value_count, const std::vector<int32_t>& seconds,
                                   const std::vector<double>& values) {
  if (seconds.empty() || value_count < 1) return std::nullopt;
  const auto n = static_cast<size_t>(value_count);
  int32_t interval = std::numeric_limits<int32_t>::max();
  for (size_t i = 1; i < seconds.size(); ++i) {
    if (seconds[i] > seconds[i - 1]) interval = std::min(interval, seconds[i] - seconds[i - 1]);
  }
  if (interval == std::numeric_limits<int32_t>::max()) interval = 1;
  const int32_t hold = kLongestKeptInterval + interval;
  Coverage coverage;
  coverage.first_second = *std::min_element(seconds.begin(), seconds.end());
  coverage.last_second = *std::max_element(seconds.begin(), seconds.end());
  for (size_t i = 0; i + 1 < seconds.size(); ++i) {
    const int32_t length = seconds[i + 1] - seconds[i];
    // With samples 10 s apart, hold is 610: a 700 s step is a gap, and it is listed because it is
    // at least 300 s; a 20 s step counts only after a NaN; steps of 0 or backwards never count.
    if (length <= 0 || (!std::isnan(values[i * n]) && length <= hold)) continue;
    coverage.gap_seconds += length;
    if (length >= kListedGapSeconds) coverage.listed.emplace_back(seconds[i], seconds[i + 1]);
  }
  return coverage;
}

}  // namespace dayfile
