// Bytes of day-data files for tests, built field by field with the day-file format's put
// helpers: raw text for the date head, int32, uint32 and binary64 numbers, and the usual block
// pieces. The helpers themselves are pinned by tests against hand-written little-endian bytes.
// Also cuts and overwrites of a finished file, for damaged files.
#ifndef TOLMO_TESTS_SUPPORT_DAY_FILE_BYTES_H_
#define TOLMO_TESTS_SUPPORT_DAY_FILE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolmo {
namespace test {

class DayFileBytes {
 public:
  DayFileBytes& text(const std::string& raw);
  DayFileBytes& u32(uint32_t value);
  DayFileBytes& i32(int32_t value);
  DayFileBytes& f64(double value);
  // A block header: kind, task number, value count.
  DayFileBytes& header(int32_t kind, int32_t number, int32_t value_count);
  // A pulsation point: kind, second, two values.
  DayFileBytes& point(int32_t kind, int32_t second, double value1, double value2);
  // A stratification residual: second, three values.
  DayFileBytes& residual(int32_t second, double value1, double value2, double value3);
  // A record of two values, the value count of every engine task.
  DayFileBytes& record(int32_t second, double value1, double value2);

  const std::string& str() const { return bytes_; }
  std::string hex() const;  // as toHex gives it
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

// The first `size` bytes: a file cut short.
std::string cut(const std::string& bytes, std::size_t size);

// The bytes with the four bytes at `offset` replaced by the uint32 `value`.
std::string patched(const std::string& bytes, std::size_t offset, uint32_t value);

}  // namespace test
}  // namespace tolmo

#endif  // TOLMO_TESTS_SUPPORT_DAY_FILE_BYTES_H_
