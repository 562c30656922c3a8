// Unformatted little-endian writes of the day-data file's number types: int32 (two's
// complement) and IEEE-754 binary64, byte by byte, whatever the host's layout. Every writer of
// a day-data block uses these; a stream whose exception mask asks for it throws on failure.
#ifndef TOLMO_ENGINE_DAYDATA_BINARY_WRITER_H_
#define TOLMO_ENGINE_DAYDATA_BINARY_WRITER_H_

#include <cstdint>
#include <ostream>

namespace tolmo {

constexpr int kInt32Size = 4;
constexpr int kDoubleSize = 8;
static_assert(sizeof(double) == kDoubleSize, "day-data doubles are binary64");

void writeInt32(std::ostream& out, int32_t value);
void writeUInt32(std::ostream& out, uint32_t value);
void writeDouble(std::ostream& out, double value);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_DAYDATA_BINARY_WRITER_H_
