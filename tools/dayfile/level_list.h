// The severity rule for figures a page adds up itself (a nozzle's cycles with its baseline, a
// section's largest maximum over many days), so that it is the rule of every other page and
// file (severity.h, task_review.h) and not a copy of it.
//
// Each line of the input is one figure, "USED WHOLE [REGISTERED]": the figure, the limit or
// permitted number ("-" for none) and 1 when an exceedance was registered (0, the default).
// The output is one JSON document:
//   {"warning_percent": 80,
//    "no_data_text": "нет данных",
//    "levels": [{"percent": 62.5, "level": "ok"}, ...]}   one entry a line, in their order
// with the percentage null where there is no whole. "no_data_text" is what the report and the
// pages write in place of a figure that has none.
#ifndef TOLMO_TOOLS_DAYFILE_LEVEL_LIST_H_
#define TOLMO_TOOLS_DAYFILE_LEVEL_LIST_H_

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace dayfile {

struct LevelQuery {
  std::optional<double> used;
  std::optional<double> whole;
  bool registered = false;
};

// One input line; nothing for a line that is not "USED WHOLE [REGISTERED]".
std::optional<LevelQuery> parseLevelLine(std::string_view line);

// Reads every line of `in` and writes the document; false, with `error` naming the line
// ("line 3: expected USED WHOLE [REGISTERED]"), when a line is wrong, and then nothing is
// written.
bool writeLevels(std::istream& in, std::ostream& out, std::string* error);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_LEVEL_LIST_H_
