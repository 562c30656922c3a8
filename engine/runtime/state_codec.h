// The bytes of a saved engine state (the recovery checkpoint): numbers written field by field,
// little-endian, doubles as their exact bits, strings with their length, calendar times as their
// fields. The reader never reads past its bytes: a short or damaged state makes it fail, and
// every later read then gives zero values, so the caller checks ok() once at the end.
#ifndef TOLMO_ENGINE_RUNTIME_STATE_CODEC_H_
#define TOLMO_ENGINE_RUNTIME_STATE_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmo {

// Keeps every byte by default. A large state can instead be written in two passes that run
// the same calls: a sizing pass, which keeps nothing and notes the length of each string written
// in place, and a streaming pass, which hands its bytes to a sink a piece at a time and writes
// those lengths up front; the bytes handed on are those the default would keep.
class StateWriter {
 public:
  using Sink = std::function<bool(std::string_view)>;  // false: the bytes could not be taken

  StateWriter() = default;
  // A sizing pass.
  static StateWriter sizing();
  // A streaming pass with the string lengths of the sizing pass of the same calls.
  static StateWriter streaming(Sink sink, std::vector<uint64_t> lengths);

  void u8(uint8_t value) {
    bytes_ += static_cast<char>(value);
    wrote();
  }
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
  void raw(std::string_view value) {
    bytes_.append(value.data(), value.size());
    wrote();
  }
  // A string written in place: beginString() writes its length as zero and returns where it
  // stands, endString() sets it to the bytes written since. The same bytes as str() of those.
  std::size_t beginString();
  void endString(std::size_t at);

  // The bytes kept (by default all of them; in a pass, those not handed on yet).
  const std::string& bytes() const { return bytes_; }
  // The lengths a sizing pass noted, for the streaming pass.
  std::vector<uint64_t> takeLengths() { return std::move(lengths_); }
  // stateChecksum() of every byte written so far.
  uint64_t checksum() const;
  // Streaming: hands on the bytes not handed on yet; false when the sink refused bytes or the
  // calls did not write the strings the sizing pass measured.
  bool finish();

 private:
  enum class Mode { kKeep, kSize, kStream };
  // In a pass, the bytes go on once a piece has gathered.
  void wrote() {
    if (mode_ != Mode::kKeep && bytes_.size() >= kPiece) handOn();
  }
  void handOn();
  std::size_t position() const { return handed_ + bytes_.size(); }

  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  Mode mode_ = Mode::kKeep;
  std::string bytes_;
  std::size_t handed_ = 0;            // bytes handed on (or, sizing, dropped)
  uint64_t hash_ = kChecksumStart;    // over the bytes handed on
  Sink sink_;
  std::vector<uint64_t> lengths_;  // of the strings written in place, in order of beginning
  // The strings begun and not ended: where each starts, and (sizing) its entry in lengths_ or
  // (streaming) the length written for it.
  std::vector<std::pair<std::size_t, std::size_t>> open_;
  std::size_t next_length_ = 0;  // streaming: the next length to write
  bool ok_ = true;

 public:
  static constexpr uint64_t kChecksumStart = 14695981039346656037ull;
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

// FNV-1a over the bytes: tells a damaged saved state from a whole one. `start` continues the
// checksum of the bytes before them.
uint64_t stateChecksum(std::string_view bytes, uint64_t start = StateWriter::kChecksumStart);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_STATE_CODEC_H_
