// A fault found while decoding a day-data file: the byte offset, what the layout asks for there
// and what stands there instead. One value per decoding; the caller decides how to report it.
#ifndef TOLMO_TOOLS_DAYFILE_DECODE_ERROR_H_
#define TOLMO_TOOLS_DAYFILE_DECODE_ERROR_H_

#include <cstddef>
#include <string>

namespace dayfile {

struct DecodeError {
  size_t offset = 0;
  std::string expected;  // "the record count of block 2 (stratification task 7): ..."
  std::string found;     // "5", "the end of the file", "\"15/03/2024\""

  // One line: "byte 62: expected ..., found ...".
  std::string message() const {
    return "byte " + std::to_string(offset) + ": expected " + expected + ", found " + found;
  }
};

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_DECODE_ERROR_H_
