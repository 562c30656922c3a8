// Byte strings for tests: hand-written hex in, a readable hex view out (so a failing comparison
// shows the bytes), and stream buffers that refuse writes as a full or a failing device would.
#ifndef TOLMO_TESTS_SUPPORT_BYTES_H_
#define TOLMO_TESTS_SUPPORT_BYTES_H_

#include <cstddef>
#include <streambuf>
#include <string>

namespace tolmo {
namespace test {

// Two lower-case hex digits per byte, separated by single spaces: "00 0e 29 40".
std::string toHex(const std::string& bytes);
// The bytes of hand-written hex: pairs of digits, either case, blanks anywhere.
std::string fromHex(const std::string& written);
// Hand-written hex in the form toHex gives, for comparisons that print readably.
std::string hex(const std::string& written);

// Takes the first `limit` bytes written to it and refuses every byte after them.
class LimitedBuffer : public std::streambuf {
 public:
  explicit LimitedBuffer(std::size_t limit) : limit_(limit) {}
  const std::string& data() const { return data_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  std::size_t limit_;
  std::string data_;
};

// Every write throws an exception that is not a stream failure (a device gone).
class ThrowingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
};

}  // namespace test
}  // namespace tolmo

#endif  // TOLMO_TESTS_SUPPORT_BYTES_H_
