/*
 * Each slot holds one second's count. A slot whose stored second differs from the one added is
 * stale and is restarted.
 */
#include "engine/service/record_rate.h"

#include <algorithm>

namespace tolmo {
namespace {

std::size_t slotOf(time_t second) {
  const time_t slot = second % RecordRate::kWindowSeconds;
  // The remainder keeps the sign: second -1 gives -1, mapped to slot 59.
  return static_cast<std::size_t>(slot < 0 ? slot + RecordRate::kWindowSeconds : slot);
}

}  // namespace

void RecordRate::add(time_t second) {
  Second& slot = seconds_[slotOf(second)];
  if (slot.second != second || slot.records == 0) slot = Second{second, 0};
  ++slot.records;
}

double RecordRate::perSecond(time_t now, time_t start) const {
  // Example: now 100 and start 90 give first 90, and the count is divided by 11 seconds; a start
  // after now gives 0.
  const time_t first = std::max(now - kWindowSeconds + 1, start);
  if (first > now) return 0;
  uint64_t records = 0;
  for (const Second& slot : seconds_) {
    if (slot.records > 0 && slot.second >= first && slot.second <= now) records += slot.records;
  }
  return static_cast<double>(records) / static_cast<double>(now - first + 1);
}

}  // namespace tolmo
