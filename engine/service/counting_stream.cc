/*
 * Forwards every byte straight into the target stream's buffer, with nothing held here, and counts
 * the line feeds among the bytes the target accepted.
 */
#include "engine/service/counting_stream.h"

#include <algorithm>

namespace tolmo {

// buffer_ is built after the ostream base, so the base starts with no buffer and is pointed at
// buffer_ afterwards.
CountingStream::CountingStream(std::ostream& to) : std::ostream(nullptr), buffer_(to.rdbuf()) {
  rdbuf(&buffer_);
}

CountingStream::Buffer::int_type CountingStream::Buffer::overflow(int_type c) {
  // eof means there is nothing to put, so success is reported.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (traits_type::eq_int_type(to_->sputc(traits_type::to_char_type(c)), traits_type::eof())) {
    return traits_type::eof();
  }
  // A line feed counts only once the target has taken it.
  if (traits_type::to_char_type(c) == '\n') ++lines_;
  return c;
}

std::streamsize CountingStream::Buffer::xsputn(const char* s, std::streamsize n) {
  const std::streamsize written = to_->sputn(s, n);
  // Only the prefix the target accepted is searched, and a negative result counts as zero.
  lines_ += static_cast<uint64_t>(std::count(s, s + std::max<std::streamsize>(written, 0), '\n'));
  return written;
}

int CountingStream::Buffer::sync() { return to_->pubsync(); }

}  // namespace tolmo
