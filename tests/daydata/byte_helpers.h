// Test-side helpers for the day-data blocks: calendar times, a hex view of byte strings, an
// independent little-endian encoder of int32 and binary64, and stream buffers that refuse
// writes.
#ifndef TOLMO_TESTS_DAYDATA_BYTE_HELPERS_H_
#define TOLMO_TESTS_DAYDATA_BYTE_HELPERS_H_

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <ios>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace tolmo {

namespace daydata_test {

// A calendar time from its fields (no daylight saving).
inline tm MakeTm(int year, int month, int day, int hour, int minute, int second) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = 0;
  return t;
}

// Two lower-case hex digits per byte, separated by single spaces: "00 0e 29 40".
inline std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[c >> 4];
    text += kDigits[c & 0x0f];
  }
  return text;
}

// A hand-written hex text (whitespace anywhere, either case) in the form ToHex gives.
inline std::string Hex(const std::string& written) {
  std::string digits;
  for (char c : written) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  std::string text;
  for (size_t i = 0; i < digits.size(); i += 2) {
    if (!text.empty()) text += ' ';
    text += digits.substr(i, 2);
  }
  return text;
}

// Builds the expected bytes of a block field by field, least significant byte first.
class LittleEndian {
 public:
  LittleEndian& i32(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((bits >> (8 * i)) & 0xff);
    return *this;
  }
  LittleEndian& f64(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>((bits >> (8 * i)) & 0xff);
    return *this;
  }
  LittleEndian& raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }
  std::string hex() const { return ToHex(bytes_); }

 private:
  std::string bytes_;
};

// Takes the first `limit` bytes written to it and refuses every byte after them, as a full
// device would.
class LimitedBuffer : public std::streambuf {
 public:
  explicit LimitedBuffer(size_t limit) : limit_(limit) {}
  const std::string& data() const { return data_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (data_.size() >= limit_) return traits_type::eof();
    data_ += traits_type::to_char_type(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const size_t room = limit_ - data_.size();
    const size_t taken = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
    data_.append(s, taken);
    return static_cast<std::streamsize>(taken);
  }

 private:
  size_t limit_;
  std::string data_;
};

// A stream buffer whose every write throws an exception that is not a stream failure.
class ThrowingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { throw std::runtime_error("device gone"); }
  std::streamsize xsputn(const char*, std::streamsize) override {
    throw std::runtime_error("device gone");
  }
};

}  // namespace daydata_test

}  // namespace tolmo

#endif  // TOLMO_TESTS_DAYDATA_BYTE_HELPERS_H_
