// Hand-built day-data files shared by the in-process tests and the tests of the program, with
// their expected CSV and JSON texts worked out by hand from the file layout (byte offsets and
// number texts are written in the comments of sample_files.cc).
#ifndef TOLMO_TESTS_DAYFILE_SAMPLE_FILES_H_
#define TOLMO_TESTS_DAYFILE_SAMPLE_FILES_H_

#include <string>

namespace dayfile_test {

// The "point_kinds" member that every JSON document has after its date, as a literal to splice
// into the expected documents: R"({
//   "date": ...,
// )" DAYFILE_TEST_POINT_KINDS R"(  "blocks": ...)".
// The members after "point_kinds" of a document decoded with nothing known beside the file: no
// zone, no place (a document written in-process), no report; and the warning share.
#define DAYFILE_TEST_NOTHING_BESIDE \
  "  \"zone\": null,\n  \"files\": null,\n  \"report_rows\": null,\n  \"warning_percent\": 80,\n"

#define DAYFILE_TEST_POINT_KINDS                                                                   \
  "  \"point_kinds\": {\n"                                                                         \
  "    \"-1\": \"no mark: the kind of an empty default point; the engine registers none, so such " \
  "a point opens and closes no cycle\",\n"                                                         \
  "    \"0\": \"a cycle opens: a turning point of the stress-equivalent temperature "              \
  "difference (a peak or a trough), counted as an odd half-cycle once the value had swung "        \
  "back at least 160 K from it; second and value1 are those of the turning point itself, "         \
  "value2 is 0; a negative second puts the turning point on the day before (-30 is "               \
  "23:59:30)\",\n"                                                                                 \
  "    \"1\": \"the cycle closes: the next turning point was counted (an even half-cycle, so one " \
  "more full cycle); second and value1 are those of the sample at which the value had swung back " \
  "at least 160 K from that turning point, not of the turning point itself; value2 is 0\"\n"       \
  "  },\n"

// Date head, two pulsation blocks (one with points of an earlier day and of the day, one with
// no points and a NaN value), two stratification blocks (one with a residual, one empty).
std::string fullDay();
extern const char kFullDayCsv[];
extern const char kFullDayJson[];

// Date head; an MCP load block with three values and a temperature block with one.
std::string otherKinds();
extern const char kOtherKindsCsv[];
extern const char kOtherKindsJson[];

// Date head, pulsation task 5 at bytes 10..73, stratification task 7 at bytes 74..161: the base
// of the damaged files. Field offsets are listed in sample_files.cc.
std::string twoBlocks();

// Date head; pulsation task 5 with a NaN and ties, stratification task 7 whose stratification
// values are all NaN, stratification task 2 without records. Its summary document is
// kSummaryDayJson; offsets are listed in sample_files.cc.
std::string summaryDay();
extern const char kSummaryDayJson[];

}  // namespace dayfile_test

#endif  // TOLMO_TESTS_DAYFILE_SAMPLE_FILES_H_
