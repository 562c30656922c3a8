#include "tools/dayfile/point_numbers.h"

#include "engine/daydata/day_file_format.h"

namespace dayfile {

uint32_t TaskPoints::next(int32_t second) {
  if (second < 0 || second > tolmo::kLastSecondOfDay) return repeated_[second]++;
  if (seen_.empty()) seen_.assign(tolmo::kLastSecondOfDay + 1, false);
  const auto index = static_cast<size_t>(second);
  if (!seen_[index]) {
    seen_[index] = true;
    return 0;
  }
  uint32_t& after_first = repeated_[second];  // the samples of that second after the first
  return ++after_first;
}

}  // namespace dayfile
