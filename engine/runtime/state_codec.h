// The bytes of a saved engine state (the recovery checkpoint): numbers written field by field,
// little-endian, doubles as their exact bits, strings with their length, calendar times as their
// fields. The reader never reads past its bytes: a short or damaged state makes it fail, and
// every later read then gives zero values, so the caller checks ok() once at the end.
#ifndef TOLMO_ENGINE_RUNTIME_STATE_CODEC_H_
#define TOLMO_ENGINE_RUNTIME_STATE_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace tolmo {

class StateWriter {
 public:
  void u8(uint8_t value) { bytes_ += static_cast<char>(value); }
  void boolean(bool value) { u8(value ? 1 : 0); }
  void u32(uint32_t value);
  void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
  void u64(uint64_t value);
  void i64(int64_t value) { u64(static_cast<uint64_t>(value)); }
  void f64(double value);
  void str(const std::string& value);
  void time(const tm& value);
  // A count of elements that follow.
  void count(std::size_t value) { u64(value); }
  // Bytes as they are, without a length.
  void raw(std::string_view value) { bytes_.append(value.data(), value.size()); }
  // A string written in place: beginString() writes its length as zero and returns where it
  // stands, endString() sets it to the bytes written since. The same bytes as str() of those.
  std::size_t beginString();
  void endString(std::size_t at);
  // Room for `size` bytes in all, so that a large state is not copied as it grows.
  void reserve(std::size_t size) { bytes_.reserve(size); }

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class StateReader {
 public:
  explicit StateReader(std::string_view bytes) : bytes_(bytes) {}

  uint8_t u8();
  bool boolean() { return u8() != 0; }
  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint64_t u64();
  int64_t i64() { return static_cast<int64_t>(u64()); }
  double f64();
  std::string str();
  tm time();
  // A count of elements of at least `element_size` bytes each; fails when they cannot fit.
  std::size_t count(std::size_t element_size);
  // Marks the state unusable (a value that cannot be right).
  void fail() { ok_ = false; }

  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  bool take(std::size_t n);

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// FNV-1a over the bytes: tells a damaged saved state from a whole one.
uint64_t stateChecksum(std::string_view bytes);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_STATE_CODEC_H_
