// An output stream that passes every byte on to another stream at once, in order with whatever
// else that stream is given, and counts the lines that pass: the engine prints its warnings
// through one, and the status files tell the count.
#ifndef TOLMO_ENGINE_SERVICE_COUNTING_STREAM_H_
#define TOLMO_ENGINE_SERVICE_COUNTING_STREAM_H_

#include <cstdint>
#include <ostream>
#include <streambuf>

namespace tolmo {

class CountingStream : public std::ostream {
 public:
  // `to` must outlive this stream.
  explicit CountingStream(std::ostream& to);
  CountingStream(const CountingStream&) = delete;
  CountingStream& operator=(const CountingStream&) = delete;

  // The line feeds passed on so far.
  uint64_t lines() const { return buffer_.lines(); }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::streambuf* to) : to_(to) {}
    uint64_t lines() const { return lines_; }

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    std::streambuf* to_;
    uint64_t lines_ = 0;
  };

  Buffer buffer_;
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_COUNTING_STREAM_H_
