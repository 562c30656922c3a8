/*
 * Converts between byte strings and spaced lower-case hex, and provides two output stream buffers
 * that behave like a device that fills up and one that fails. hex() sends hand-written text
 * through fromHex and then toHex, so hex written in any case or spacing compares in a single form.
 */
#include "tests/support/bytes.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tolmo {
namespace test {

std::string toHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    // The high nibble comes first, so the byte 0x4e gives "4e".
    text += kDigits[c >> 4];
    text += kDigits[c & 0x0f];
  }
  return text;
}

std::string fromHex(const std::string& written) {
  std::string digits;
  for (char c : written) {
    if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
  }
  if (digits.size() % 2 != 0) throw std::invalid_argument("an odd number of hex digits");
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::string hex(const std::string& written) { return toHex(fromHex(written)); }

LimitedBuffer::int_type LimitedBuffer::overflow(int_type c) {
  // An eof argument asks for a flush and carries no byte, so not_eof reports success even when the
  // buffer is full.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // Returning eof makes the writing stream set badbit.
  if (data_.size() >= limit_) return traits_type::eof();
  data_ += traits_type::to_char_type(c);
  return c;
}

std::streamsize LimitedBuffer::xsputn(const char* s, std::streamsize n) {
  // Only what fits is kept: with a limit of 5 and 3 bytes held, a 4-byte write keeps 2 and reports
  // 2, which the stream takes as a short write.
  const std::size_t taken = std::min(static_cast<std::size_t>(n), limit_ - data_.size());
  data_.append(s, taken);
  return static_cast<std::streamsize>(taken);
}

ThrowingBuffer::int_type ThrowingBuffer::overflow(int_type) {
  throw std::runtime_error("device gone");
}

std::streamsize ThrowingBuffer::xsputn(const char*, std::streamsize) {
  throw std::runtime_error("device gone");
}

}  // namespace test
}  // namespace tolmo
