/*
 * Appends day-file fields to one growing byte string through the format's put helpers. Each method
 * returns the builder, so chained calls write fields in the order they are called. header, point,
 * residual and record are fixed sequences of those fields. cut and patched work on copies of
 * finished bytes and leave the original unchanged.
 */
#include "tests/support/day_file_bytes.h"

#include "engine/daydata/day_file_format.h"
#include "tests/support/bytes.h"

namespace tolmo {
namespace test {

std::string DayFileBytes::hex() const { return toHex(bytes_); }

DayFileBytes& DayFileBytes::text(const std::string& raw) {
  bytes_ += raw;
  return *this;
}

DayFileBytes& DayFileBytes::u32(uint32_t value) {
  putUInt32(bytes_, value);
  return *this;
}

DayFileBytes& DayFileBytes::i32(int32_t value) {
  putInt32(bytes_, value);
  return *this;
}

DayFileBytes& DayFileBytes::f64(double value) {
  putDouble(bytes_, value);
  return *this;
}

DayFileBytes& DayFileBytes::header(int32_t kind, int32_t number, int32_t value_count) {
  return i32(kind).i32(number).i32(value_count);
}

DayFileBytes& DayFileBytes::point(int32_t kind, int32_t second, double value1, double value2) {
  return i32(kind).i32(second).f64(value1).f64(value2);
}

DayFileBytes& DayFileBytes::residual(int32_t second, double value1, double value2, double value3) {
  return i32(second).f64(value1).f64(value2).f64(value3);
}

DayFileBytes& DayFileBytes::record(int32_t second, double value1, double value2) {
  return i32(second).f64(value1).f64(value2);
}

// substr clamps the length, so a size past the end returns every byte unchanged.
std::string cut(const std::string& bytes, std::size_t size) { return bytes.substr(0, size); }

std::string patched(const std::string& bytes, std::size_t offset, uint32_t value) {
  std::string number;
  putUInt32(number, value);
  std::string copy = bytes;
  // An offset past the end throws std::out_of_range, and an offset inside the last few bytes
  // replaces what is left and makes the copy longer.
  copy.replace(offset, number.size(), number);
  return copy;
}

}  // namespace test
}  // namespace tolmo
