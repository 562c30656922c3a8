#include "tools/dayfile/binary_reader.h"

#include <cstring>

#include "tools/dayfile/day_file_layout.h"

namespace dayfile {

bool BinaryReader::skip(size_t n) {
  if (remaining() < n) return false;
  position_ += n;
  return true;
}

// Precondition: at least n (at most 8) bytes remain.
uint64_t BinaryReader::takeLittleEndian(size_t n) {
  uint64_t bits = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(bytes_[position_ + i]);
    bits |= static_cast<uint64_t>(byte) << (8 * i);
  }
  position_ += n;
  return bits;
}

bool BinaryReader::readUInt32(uint32_t* value) {
  if (remaining() < kInt32Size) return false;
  *value = static_cast<uint32_t>(takeLittleEndian(kInt32Size));
  return true;
}

bool BinaryReader::readInt32(int32_t* value) {
  uint32_t bits = 0;
  if (!readUInt32(&bits)) return false;
  // Two's complement: the conversion of a value above INT32_MAX is defined from C++20 and is
  // what every C++17 compiler does; spelled out here so no implementation choice is involved.
  *value = bits <= 0x7fffffffu ? static_cast<int32_t>(bits) : -static_cast<int32_t>(~bits) - 1;
  return true;
}

bool BinaryReader::readDouble(double* value) {
  if (remaining() < kDoubleSize) return false;
  const uint64_t bits = takeLittleEndian(kDoubleSize);
  static_assert(sizeof(double) == kDoubleSize, "binary64");
  std::memcpy(value, &bits, sizeof bits);
  return true;
}

}  // namespace dayfile
