// How much of its day a task's stored samples cover, by the day-data rules: a kept sample holds
// its value until the next kept one, and the engine keeps one at least every 600 s
// (kForcedPointSeconds), so two samples further apart than that plus one record interval (the
// smallest step between the task's samples, 1 s when there is none) have records missing
// between them; a NaN sample stands for no measurement until the next sample. Both are gaps.
// Taken over the first value of each sample: the measured one (the stratification value, the
// nozzle temperature).
#ifndef TOLMO_TOOLS_DAYFILE_COVERAGE_H_
#define TOLMO_TOOLS_DAYFILE_COVERAGE_H_

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace dayfile {

// Gaps at least this long are listed one by one.
constexpr int32_t kListedGapSeconds = 300;
// A task whose gaps take more than this share of its span is incomplete.
constexpr double kIncompleteShare = 0.01;
// The longest the engine leaves between two kept samples.
constexpr int32_t kLongestKeptInterval = 600;

struct Coverage {
  int32_t first_second = 0;
  int32_t last_second = 0;
  int64_t gap_seconds = 0;                          // all gaps together
  std::vector<std::pair<int32_t, int32_t>> listed;  // gaps of kListedGapSeconds or more
  std::optional<double> gapShare() const;           // of the span; nothing for a span of 0 s
  bool complete() const;
};

// The coverage of samples laid out flat as in a block (second i with values [i * n, i * n + n));
// nothing without samples.
std::optional<Coverage> coverageOf(int32_t value_count, const std::vector<int32_t>& seconds,
                                   const std::vector<double>& values);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_COVERAGE_H_
