/*
 * Turns each number into its bytes with shifts, least significant first, and writes them in one
 * unformatted write, so the stream gets the same bytes whatever the host's byte order.
 */
#include "engine/daydata/binary_writer.h"

#include <cstring>

namespace tolmo {

namespace {

template <int N>
void writeLittleEndian(std::ostream& out, uint64_t bits) {
  char bytes[N];
  for (int i = 0; i < N; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  out.write(bytes, N);
}

}  // namespace

void writeInt32(std::ostream& out, int32_t value) {
  // The cast keeps the two's complement bits, so -1 goes out as FF FF FF FF.
  writeUInt32(out, static_cast<uint32_t>(value));
}

void writeUInt32(std::ostream& out, uint32_t value) { writeLittleEndian<kInt32Size>(out, value); }

void writeDouble(std::ostream& out, double value) {
  uint64_t bits = 0;
  // memcpy takes the double's bit pattern as an integer; 1.0 goes out as 00 00 00 00 00 00 F0 3F.
  std::memcpy(&bits, &value, sizeof bits);
  writeLittleEndian<kDoubleSize>(out, bits);
}

}  // namespace tolmo
