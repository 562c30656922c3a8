// Test-side builder of day-data file bytes: an encoder of int32, uint32 and binary64 least
// significant byte first, written independently of the reader, plus raw text for the date head
// and helpers to cut or overwrite the bytes of a finished file.
#ifndef TOLMO_TESTS_DAYFILE_DAY_FILE_BYTES_H_
#define TOLMO_TESTS_DAYFILE_DAY_FILE_BYTES_H_

#include <cstdint>
#include <cstring>
#include <string>

namespace dayfile_test {

class Bytes {
 public:
  Bytes& text(const std::string& raw) {
    bytes_ += raw;
    return *this;
  }
  Bytes& u32(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xff);
    return *this;
  }
  Bytes& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
  Bytes& f64(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>((bits >> (8 * i)) & 0xff);
    return *this;
  }
  // A block header: kind, task number, value count.
  Bytes& header(int32_t kind, int32_t number, int32_t value_count) {
    return i32(kind).i32(number).i32(value_count);
  }
  // A pulsation point: kind, second, two values.
  Bytes& point(int32_t kind, int32_t second, double value1, double value2) {
    return i32(kind).i32(second).f64(value1).f64(value2);
  }
  // A stratification residual: second, three values.
  Bytes& residual(int32_t second, double value1, double value2, double value3) {
    return i32(second).f64(value1).f64(value2).f64(value3);
  }
  // A record of two values, the value count of every engine task.
  Bytes& record(int32_t second, double value1, double value2) {
    return i32(second).f64(value1).f64(value2);
  }

  const std::string& str() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

// The first `size` bytes: a file cut short.
inline std::string cut(const std::string& bytes, size_t size) { return bytes.substr(0, size); }

// The bytes with the int32 at `offset` replaced by `value`.
inline std::string patched(const std::string& bytes, size_t offset, uint32_t value) {
  std::string copy = bytes;
  for (int i = 0; i < 4; ++i) copy[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return copy;
}

}  // namespace dayfile_test

#endif  // TOLMO_TESTS_DAYFILE_DAY_FILE_BYTES_H_
