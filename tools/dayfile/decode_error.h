// A fault found while decoding a day-data file: the byte offset, what the layout asks for there
// and what stands there instead, and whether the bytes are no day-data file at all rather than a
// damaged one. One value per decoding; the caller decides how to report it.
#ifndef TOLMO_TOOLS_DAYFILE_DECODE_ERROR_H_
#define TOLMO_TOOLS_DAYFILE_DECODE_ERROR_H_

#include <cstddef>
#include <string>

namespace dayfile {

struct DecodeError {
  size_t offset = 0;
  std::string expected;  // "the record count of block 2 (stratification task 7): ..."
  std::string found;     // "5", "the end of the file", "\"15/03/2024\""
  // The file does not open with a date head: not a damaged day-data file but something else.
  bool not_a_day_file = false;

  // One line: "byte 62: expected ..., found ...", after "not a day-data file: " when it is none.
  std::string message() const {
    return std::string(not_a_day_file ? "not a day-data file: " : "") + "byte " +
           std::to_string(offset) + ": expected " + expected + ", found " + found;
  }
};

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_DECODE_ERROR_H_
