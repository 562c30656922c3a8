#include "tools/dayfile/point_numbers.h"

#include "engine/daydata/day_file_format.h"

namespace dayfile {

uint32_t PointNumbers::next(int32_t kind, int32_t task, int32_t second) {
  TaskCounts& counts = tasks_[{kind, task}];
  if (second < 0 || second > tolmo::kLastSecondOfDay) return counts.other[second]++;
  if (counts.in_day.empty()) counts.in_day.assign(tolmo::kLastSecondOfDay + 1, 0);
  return counts.in_day[static_cast<size_t>(second)]++;
}

}  // namespace dayfile
