// Tells apart the samples of one task that share a second. The engine may store a sample twice:
// before a sample it must keep (a full hour, the day's last second, a registered turning point,
// the first exceedance of the day) it stores the sample that held until then, and when that one had
// been stored already it stands a second time, the same second and values. The CSV numbers such
// rows so that the task, the timestamp and the number are a unique key.
#ifndef TOLMO_TOOLS_DAYFILE_POINT_NUMBERS_H_
#define TOLMO_TOOLS_DAYFILE_POINT_NUMBERS_H_

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace dayfile {

// The points of one task: a bit per second of the day for the seconds seen (11 kB), and the
// count of the few seen more than once, or outside the day.
class TaskPoints {
 public:
  // 0 for the first sample at that second, 1 for the next, and so on.
  uint32_t next(int32_t second);

 private:
  std::vector<bool> seen_;
  std::map<int32_t, uint32_t> repeated_;
};

class PointNumbers {
 public:
  // The points of that task (kind and number), counted on over all its blocks. The reference
  // stays valid as long as this object.
  TaskPoints& task(int32_t kind, int32_t number) { return tasks_[{kind, number}]; }

 private:
  std::map<std::pair<int32_t, int32_t>, TaskPoints> tasks_;
};

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_POINT_NUMBERS_H_
