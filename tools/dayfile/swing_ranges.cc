/*
 * Gives each registered point of a pulsation block its swing to the next registered point, in one
 * pass from the back of the list.
 */
#include "tools/dayfile/swing_ranges.h"

#include <cmath>

#include "engine/daydata/day_file_format.h"

namespace dayfile {
namespace {

bool isRegistered(const PulsePoint& point) { return point.kind != tolmo::kPointKindNone; }

}  // namespace

std::vector<std::optional<double>> swingRanges(const std::vector<PulsePoint>& points) {
  std::vector<std::optional<double>> ranges(points.size());
  std::optional<size_t> next;  // the next registered point after the one at hand
  // Walking backwards keeps `next` at the nearest registered point after i, so kinds 0, -1, 1 give
  // point 0 the range to point 2.
  for (size_t i = points.size(); i-- > 0;) {
    if (!isRegistered(points[i])) continue;
    if (next) {
      const double range = std::fabs(points[*next].value1 - points[i].value1);
      if (!std::isnan(range)) ranges[i] = range;
    }
    next = i;
  }
  return ranges;
}

}  // namespace dayfile
