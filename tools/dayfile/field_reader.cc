/*
 * Out-of-line helpers of FieldReader: wording a field that runs past the end, keeping the first
 * fault, turning a count's raw bits into a signed or unsigned value, and wording how many items
 * still fit in the bytes left.
 */
#include "tools/dayfile/field_reader.h"

#include <utility>

namespace dayfile {

bool FieldReader::truncated(const std::string& what, size_t size) {
  const size_t left = in_.remaining();
  std::string found = "the end of the file";
  // With bytes left the message says how short the field falls, e.g. "only 3 bytes before the end
  // of the file" for a 4-byte int32.
  if (left > 0) {
    found = "only " + std::to_string(left) + (left == 1 ? " byte" : " bytes") +
            " before the end of the file";
  }
  return fail(in_.position(), std::to_string(size) + " bytes of " + what, std::move(found));
}

bool FieldReader::fail(size_t offset, std::string expected, std::string found) {
  // Only the first fault is kept, so the message points at the earliest offset; later calls still
  // answer false so the caller's read chain stops.
  if (!error_) error_ = DecodeError{offset, std::move(expected), std::move(found)};
  return false;
}

int64_t FieldReader::countValue(uint32_t bits, bool is_unsigned) {
  if (is_unsigned || bits <= 0x7fffffffu) return static_cast<int64_t>(bits);
  // For a signed count, 0xFFFFFFFF becomes 4294967295 - 4294967296 = -1, which readCount then
  // rejects as below zero.
  return static_cast<int64_t>(bits) - (int64_t{1} << 32);  // two's complement
}

// ": records of 20 bytes, at most 2 in the 47 bytes left"
std::string FieldReader::roomText(size_t item_size, const std::string& unit) const {
  const size_t left = in_.remaining();
  return ": " + unit + ", at most " + std::to_string(left / item_size) + " in the " +
         std::to_string(left) + " bytes left";
}

}  // namespace dayfile
