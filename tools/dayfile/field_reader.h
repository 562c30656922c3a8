// Reads the fields of a day-data file in order and checks each against the layout: present,
// in range, a count whose items fit in the rest of the file. Each field comes with a callable
// that describes it ("the second of record 3 of block 2 ..."), called only on a fault; the
// first fault is kept as a DecodeError and the read answers false.
#ifndef TOLMO_TOOLS_DAYFILE_FIELD_READER_H_
#define TOLMO_TOOLS_DAYFILE_FIELD_READER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/daydata/day_file_format.h"
#include "tools/dayfile/binary_reader.h"
#include "tools/dayfile/decode_error.h"

namespace dayfile {

class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : in_(bytes) {}

  size_t position() const { return in_.position(); }
  bool atEnd() const { return in_.atEnd(); }
  std::string_view peek(size_t n) const { return in_.peek(n); }
  bool skip(size_t n) { return in_.skip(n); }

  template <typename What>
  bool readInt32(const What& what, int32_t* value) {
    return in_.readInt32(value) || truncated(what(), tolmo::kInt32Size);
  }

  template <typename What>
  bool readDouble(const What& what, double* value) {
    return in_.readDouble(value) || truncated(what(), tolmo::kDoubleSize);
  }

  // An int32 within [low, high]; `range` words the bounds for the message (": from 0 to 64").
  template <typename What>
  bool readBounded(const What& what, int32_t low, int32_t high, const char* range, int32_t* value) {
    const size_t at = in_.position();
    if (!readInt32(what, value)) return false;
    return (*value >= low && *value <= high) || fail(at, what() + range, std::to_string(*value));
  }

  // A count whose items, each `item_size` bytes or more, fit in the rest of the file; the
  // record count is unsigned, every other count is a signed int32. `unit` words one item for
  // the message ("records of 20 bytes").
  template <typename What>
  bool readCount(const What& what, bool is_unsigned, size_t item_size, const std::string& unit,
                 uint32_t* count) {
    const size_t at = in_.position();
    uint32_t bits = 0;
    if (!in_.readUInt32(&bits)) return truncated(what(), tolmo::kInt32Size);
    const int64_t value = countValue(bits, is_unsigned);
    if (value >= 0 && static_cast<uint64_t>(value) <= in_.remaining() / item_size) {
      *count = static_cast<uint32_t>(value);
      return true;
    }
    return fail(at, what() + roomText(item_size, unit), std::to_string(value));
  }

  // The field described by `what`, `size` bytes long, does not fit in the rest of the file.
  bool truncated(const std::string& what, size_t size);
  bool fail(size_t offset, std::string expected, std::string found);

  const std::optional<DecodeError>& error() const { return error_; }

 private:
  static int64_t countValue(uint32_t bits, bool is_unsigned);
  std::string roomText(size_t item_size, const std::string& unit) const;

  BinaryReader in_;
  std::optional<DecodeError> error_;
};

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_FIELD_READER_H_
