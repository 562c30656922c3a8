// A forward cursor over the bytes of a day-data file that decodes its int32, uint32 and binary64
// numbers with the day-file format's get helpers (little-endian, whatever the host's layout). It
// borrows the bytes (they must outlive it). A read past the end returns false and leaves the
// position where it was.
#ifndef TOLMO_TOOLS_DAYFILE_BINARY_READER_H_
#define TOLMO_TOOLS_DAYFILE_BINARY_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dayfile {

class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}

  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }
  bool atEnd() const { return position_ == bytes_.size(); }

  // The next n bytes without moving; shorter when fewer remain.
  std::string_view peek(size_t n) const { return bytes_.substr(position_, n); }

  bool skip(size_t n);
  bool readUInt32(uint32_t* value);
  bool readInt32(int32_t* value);
  bool readDouble(double* value);

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_BINARY_READER_H_
