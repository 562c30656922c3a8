// The swing range the JSON gives each point of a pulsation block: how far the derived value lies
// between a registered point and the next one of the block. The engine registers its points in
// the order of the half-cycles: a point of kind 0 carries a turning point's own value, the next
// one of kind 1 the value of the sample at which the following turning point was confirmed
// (at least the threshold back from it), and so on. The range is the absolute difference of
// their value1.
#ifndef TOLMO_TOOLS_DAYFILE_SWING_RANGES_H_
#define TOLMO_TOOLS_DAYFILE_SWING_RANGES_H_

#include <optional>
#include <vector>

#include "tools/dayfile/day_file.h"

namespace dayfile {

// One entry per point: |value1 of the next registered point - value1 of this one|. Nothing for
// the block's last registered point (its next one is registered on a later day, in that day's
// file), for a point of kind -1 (no registered point; the next one of a registered point passes
// it by) and where a value is not a number. Points of an earlier day (negative second) count as
// any other.
std::vector<std::optional<double>> swingRanges(const std::vector<PulsePoint>& points);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_SWING_RANGES_H_
