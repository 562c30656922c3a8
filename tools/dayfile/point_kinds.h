// What each kind of point in a pulsation block's result set stands for, in words for the JSON
// document, so that a reader of the export need not know how the engine marks its cycles.
#ifndef TOLMO_TOOLS_DAYFILE_POINT_KINDS_H_
#define TOLMO_TOOLS_DAYFILE_POINT_KINDS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace dayfile {

struct PointKindText {
  int32_t kind;
  std::string text;
};

// Every kind a point can have (-1, 0 and 1, as the decoder accepts), in that order.
const std::vector<PointKindText>& pointKindTexts();

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_POINT_KINDS_H_
