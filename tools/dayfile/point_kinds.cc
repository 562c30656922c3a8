#include "tools/dayfile/point_kinds.h"

#include "engine/daydata/day_file_format.h"
#include "engine/pulsation/pulse_task_facts.h"
#include "tools/dayfile/text_format.h"

namespace dayfile {

// The pulsation module counts a turning point of its stress-equivalent temperature difference (a
// peak or a trough, task_facts.h) once the value has swung back from it by the threshold; odd
// counts open a cycle with a mark at the turning point, even counts close it with a mark at the
// sample that completed the swing. The mark of a turning point confirmed after midnight is re-based
// to a negative second.
namespace {

std::vector<PointKindText> makeTexts() {
  static_assert(tolmo::kPointKindNone == -1 && tolmo::kPointKindLast == 1, "three kinds");
  const std::string threshold = numberText(tolmo::kPulseThreshold) + " K";
  return {
      {-1,
       "no mark: the kind of an empty default point; the engine registers none, so such a "
       "point opens and closes no cycle"},
      {0,
       "a cycle opens: a turning point of the stress-equivalent temperature difference (a peak "
       "or a trough), counted as an odd half-cycle once the value had swung back at least " +
           threshold +
           " from it; second and value1 are those of the turning point itself, value2 is 0; "
           "a negative second puts the turning point on the day before (-30 is 23:59:30)"},
      {1,
       "the cycle closes: the next turning point was counted (an even half-cycle, so one "
       "more full cycle); second and value1 are those of the sample at which the value had "
       "swung back at least " +
           threshold + " from that turning point, not of the turning point itself; value2 is 0"},
  };
}

}  // namespace

const std::vector<PointKindText>& pointKindTexts() {
  static const std::vector<PointKindText> texts = makeTexts();
  return texts;
}

}  // namespace dayfile
