// Hand-built day-data files shared by the in-process tests and the tests of the program, with
// their expected CSV and JSON texts worked out by hand from the file layout (byte offsets and
// number texts are written in the comments of sample_files.cc).
#ifndef TOLMO_TESTS_DAYFILE_SAMPLE_FILES_H_
#define TOLMO_TESTS_DAYFILE_SAMPLE_FILES_H_

#include <string>

namespace dayfile_test {

// Date head, two pulsation blocks (one with points of an earlier day and of the day, one with
// no points and a NaN value), two stratification blocks (one with a residual, one empty).
std::string fullDay();
extern const char kFullDayCsv[];
extern const char kFullDayJson[];

// No date head; an MCP load block with three values and a temperature block with one.
std::string headlessOtherKinds();
extern const char kHeadlessOtherKindsCsv[];
extern const char kHeadlessOtherKindsJson[];

// Date head, pulsation task 5 at bytes 10..73, stratification task 7 at bytes 74..161: the base
// of the damaged files. Field offsets are listed in sample_files.cc.
std::string twoBlocks();

}  // namespace dayfile_test

#endif  // TOLMO_TESTS_DAYFILE_SAMPLE_FILES_H_
