/*
 * Each read checks remaining() against the size it needs before touching the bytes, so a short
 * read returns false and leaves position_ where it was; only a whole read advances it.
 */
#include "tools/dayfile/binary_reader.h"

#include "engine/daydata/day_file_format.h"

namespace dayfile {

bool BinaryReader::skip(size_t n) {
  // skip(0) succeeds even at the end.
  if (remaining() < n) return false;
  position_ += n;
  return true;
}

bool BinaryReader::readUInt32(uint32_t* value) {
  if (remaining() < tolmo::kInt32Size) return false;
  *value = tolmo::getUInt32(bytes_, position_);
  position_ += tolmo::kInt32Size;
  return true;
}

bool BinaryReader::readInt32(int32_t* value) {
  if (remaining() < tolmo::kInt32Size) return false;
  *value = tolmo::getInt32(bytes_, position_);
  position_ += tolmo::kInt32Size;
  return true;
}

bool BinaryReader::readDouble(double* value) {
  if (remaining() < tolmo::kDoubleSize) return false;
  *value = tolmo::getDouble(bytes_, position_);
  position_ += tolmo::kDoubleSize;
  return true;
}

}  // namespace dayfile
