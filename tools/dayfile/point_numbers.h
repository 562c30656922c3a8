// Tells apart the samples of one task that share a second. The engine may store a sample twice:
// before a sample it must keep (a full hour, the day's last second, a registered turning point)
// it stores the sample that held until then, and when that one had been stored already it
// stands a second time, the same second and values. The CSV numbers such rows so that the task,
// the timestamp and the number are a unique key.
#ifndef TOLMO_TOOLS_DAYFILE_POINT_NUMBERS_H_
#define TOLMO_TOOLS_DAYFILE_POINT_NUMBERS_H_

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace dayfile {

class PointNumbers {
 public:
  // 0 for the first sample of that task (kind and number) at that second, 1 for the next, and
  // so on, counted over every call, whichever block the samples come from.
  uint32_t next(int32_t kind, int32_t task, int32_t second);

 private:
  struct TaskCounts {
    std::vector<uint32_t> in_day;       // by second, 0 to 86399: every record's second
    std::map<int32_t, uint32_t> other;  // any other second
  };
  std::map<std::pair<int32_t, int32_t>, TaskCounts> tasks_;
};

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_POINT_NUMBERS_H_
