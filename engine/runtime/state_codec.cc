/*
 * Encodes and decodes the checkpoint bytes. StateWriter appends little-endian fields to bytes_. In
 * the two-pass mode, the sizing pass records each in-place string's length in lengths_ and
 * discards its bytes. The streaming pass writes those lengths up front, hands each full piece to
 * the sink and folds it into hash_. StateReader checks the remaining length with take() before
 * each read and stays failed after the first shortfall.
 */
#include "engine/runtime/state_codec.h"

#include <cstring>

namespace tolmo {

StateWriter StateWriter::sizing() {
  StateWriter out;
  out.mode_ = Mode::kSize;
  return out;
}

StateWriter StateWriter::streaming(Sink sink, std::vector<uint64_t> lengths) {
  StateWriter out;
  out.mode_ = Mode::kStream;
  out.sink_ = std::move(sink);
  out.lengths_ = std::move(lengths);
  return out;
}

void StateWriter::u32(uint32_t value) {
  char bytes[4];
  // Lowest byte first: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  bytes_.append(bytes, sizeof bytes);
  wrote();
}

void StateWriter::u64(uint64_t value) {
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  bytes_.append(bytes, sizeof bytes);
  wrote();
}

std::size_t StateWriter::beginString() {
  const std::size_t at = position();
  switch (mode_) {
    case Mode::kKeep:
      count(0);
      break;
    case Mode::kSize:
      // Records where the string's length field starts, and the slot in lengths_ that endString
      // fills.
      open_.emplace_back(at, lengths_.size());
      lengths_.push_back(0);
      count(0);
      break;
    case Mode::kStream: {
      uint64_t length = 0;
      if (next_length_ < lengths_.size()) {
        length = lengths_[next_length_++];
      } else {
        ok_ = false;  // more strings than the sizing pass saw
      }
      open_.emplace_back(at, static_cast<std::size_t>(length));
      count(length);
      break;
    }
  }
  return at;
}

void StateWriter::endString(std::size_t at) {
  // The length excludes the 8-byte length field that beginString wrote at `at`.
  const uint64_t length = position() - at - sizeof(uint64_t);
  if (mode_ == Mode::kKeep) {
    // Only in keep mode are all the bytes still held, so the length is patched in place; in a
    // pass, the bytes at `at` may already have been handed on.
    for (std::size_t i = 0; i < sizeof(uint64_t); ++i) {
      bytes_[at + i] = static_cast<char>(length >> (8 * i));
    }
    return;
  }
  if (open_.empty() || open_.back().first != at) {
    ok_ = false;  // not the string begun last
    return;
  }
  if (mode_ == Mode::kSize) {
    lengths_[open_.back().second] = length;
  } else if (open_.back().second != length) {
    ok_ = false;  // the length written up front is not what followed
  }
  open_.pop_back();
}

uint64_t StateWriter::checksum() const { return stateChecksum(bytes_, hash_); }

bool StateWriter::finish() {
  if (mode_ != Mode::kKeep) handOn();
  // A streaming pass must also have used every length the sizing pass noted.
  return ok_ && open_.empty() && (mode_ != Mode::kStream || next_length_ == lengths_.size());
}

void StateWriter::handOn() {
  if (mode_ == Mode::kStream) {
    // The checksum is continued over each piece before it is dropped, so checksum() can combine
    // hash_ with the bytes still kept.
    hash_ = stateChecksum(bytes_, hash_);
    if (ok_ && !sink_(bytes_)) ok_ = false;
  }
  handed_ += bytes_.size();
  bytes_.clear();
}

void StateWriter::f64(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  u64(bits);
}

void StateWriter::str(const std::string& value) {
  count(value.size());
  bytes_ += value;
  wrote();
}

void StateWriter::time(const tm& value) {
  for (int field : {value.tm_sec, value.tm_min, value.tm_hour, value.tm_mday, value.tm_mon,
                    value.tm_year, value.tm_wday, value.tm_yday, value.tm_isdst}) {
    i32(field);
  }
  i64(value.tm_gmtoff);
}

bool StateReader::take(std::size_t n) {
  // Written as a subtraction so that a large n cannot overflow; at_ only advances after take
  // succeeds, so it never passes the size.
  if (!ok_ || bytes_.size() - at_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t StateReader::u8() {
  if (!take(1)) return 0;
  return static_cast<uint8_t>(bytes_[at_++]);
}

uint32_t StateReader::u32() {
  if (!take(4)) return 0;
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(u8()) << (8 * i);
  return value;
}

uint64_t StateReader::u64() {
  if (!take(8)) return 0;
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(u8()) << (8 * i);
  return value;
}

double StateReader::f64() {
  const uint64_t bits = u64();
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string StateReader::str() {
  const std::size_t size = count(1);
  if (!take(size)) return std::string();
  std::string value(bytes_.substr(at_, size));
  at_ += size;
  return value;
}

tm StateReader::time() {
  tm value{};
  for (int* field : {&value.tm_sec, &value.tm_min, &value.tm_hour, &value.tm_mday, &value.tm_mon,
                     &value.tm_year, &value.tm_wday, &value.tm_yday, &value.tm_isdst}) {
    *field = i32();
  }
  value.tm_gmtoff = static_cast<long>(i64());
  return value;
}

std::size_t StateReader::count(std::size_t element_size) {
  const uint64_t value = u64();
  // A count larger than the remaining bytes can hold, at element_size bytes each, fails before the
  // caller allocates anything; element_size 0 skips this check.
  if (!ok_ || (element_size > 0 && value > (bytes_.size() - at_) / element_size)) {
    ok_ = false;
    return 0;
  }
  return static_cast<std::size_t>(value);
}

uint64_t stateChecksum(std::string_view bytes, uint64_t start) {
  uint64_t hash = start;
  // FNV-1a: each byte is XORed in, then the hash is multiplied by the 64-bit FNV prime.
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace tolmo
