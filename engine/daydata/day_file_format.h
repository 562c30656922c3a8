// The day-data file "brk1_YYYY_MM_DD_TolmoT.dat": the byte layout, the bounds a well-formed file
// keeps, and the little-endian encoding of its numbers. The engine writes the file through these
// helpers, the day-file reader decodes it through them. Header-only.
//
// Numbers: int32 and uint32 are 4 bytes, least significant first (int32 in two's complement);
// double is IEEE-754 binary64, 8 bytes, least significant first. Nothing is padded or aligned.
//
// The file: the date head, then task blocks back to back, no count, no terminator.
//
//   +---------------------+---------+---------+-----+
//   | "DD.MM.YYYY"        | block 1 | block 2 | ... |
//   +---------------------+---------+---------+-----+
//     10 ASCII bytes, written first when the day's file is opened (a file that does not start
//     with them is no day-data file); pulsation blocks come first, then stratification blocks.
//
// One block:
//
//   +0   int32   task kind (1 pulsation, 2 stratification, 3 MCP load, 5 temperature)
//   +4   int32   task number
//   +8   int32   value count N (0 to kMaxValueCount)
//   +12  int32   result count K, then K results of the kind:
//          kind 1, point     int32 point kind (-1, 0, 1), int32 second, double v1, double v2
//                            (24 bytes; the second is negative for a point of an earlier day)
//          kind 2, residual  int32 second, double v1, double v2, double v3         (28 bytes)
//          kind 3, residual  int32 second, int32 pair count P,                 (8 + 12 P bytes)
//                            P x (int32 key, double value)
//          kind 5, residual  int32 second, double value                             (12 bytes)
//        uint32  record count R, then R records:
//          record            int32 second of the day, N doubles                (4 + 8 N bytes)
//
// The put helpers append a number to a string or write it to a stream in this encoding, the same
// bytes on any host. A stream write goes out as one unformatted write of the number's bytes, so a
// stream whose exception mask asks for it throws std::ios_base::failure when a write fails. The
// get helpers read a number at a byte position of bytes the caller has checked to be long enough.
#ifndef TOLMO_ENGINE_DAYDATA_DAY_FILE_FORMAT_H_
#define TOLMO_ENGINE_DAYDATA_DAY_FILE_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/daydata/TaskResult.h"

namespace tolmo {

// Sizes in bytes.
inline constexpr std::size_t kDateHeadSize = 10;
inline constexpr std::size_t kInt32Size = 4;
inline constexpr std::size_t kDoubleSize = 8;
inline constexpr std::size_t kCountSize = kInt32Size;
inline constexpr std::size_t kBlockHeaderSize = 3 * kInt32Size;
inline constexpr std::size_t kPointSize = 2 * kInt32Size + 2 * kDoubleSize;
inline constexpr std::size_t kStratifResidualSize = kInt32Size + 3 * kDoubleSize;
inline constexpr std::size_t kMcpResidualHeadSize = 2 * kInt32Size;
inline constexpr std::size_t kMcpPairSize = kInt32Size + kDoubleSize;
inline constexpr std::size_t kTemperatureResidualSize = kInt32Size + kDoubleSize;

static_assert(sizeof(double) == kDoubleSize, "doubles are binary64");
static_assert(kBlockHeaderSize == 12, "kind, number, value count");
static_assert(kPointSize == 24, "a point is 24 bytes");
static_assert(kStratifResidualSize == 28, "a stratification residual is 28 bytes");
static_assert(kMcpResidualHeadSize == 8 && kMcpPairSize == 12, "an MCP residual is 8 + 12 P bytes");
static_assert(kTemperatureResidualSize == 12, "a temperature residual is 12 bytes");

// A record of `value_count` values: the second and the values.
constexpr std::size_t recordSize(int32_t value_count) {
  return kInt32Size + kDoubleSize * static_cast<std::size_t>(value_count);
}
static_assert(recordSize(2) == 20, "a record of the engine's two values is 20 bytes");

// The task kind of a block: the engine's task type, written as it is.
inline constexpr int32_t kPulsationBlock = 1;
inline constexpr int32_t kStratificationBlock = 2;
inline constexpr int32_t kMcpLoadBlock = 3;
inline constexpr int32_t kTemperatureBlock = 5;
static_assert(kPulsationBlock == TaskTypePulse && kStratificationBlock == TaskTypeStratification &&
                  kMcpLoadBlock == TaskTypeNagrMCP && kTemperatureBlock == TaskTypeTemperature,
              "a block's kind is the engine's task type");

constexpr bool isDayBlockKind(int32_t kind) {
  return kind == kPulsationBlock || kind == kStratificationBlock || kind == kMcpLoadBlock ||
         kind == kTemperatureBlock;
}

// Bounds of a well-formed file. The engine's tasks carry two values per sample; the larger bound
// leaves room for other kinds while a corrupt value count is still caught before it frames the
// records.
inline constexpr int32_t kMaxValueCount = 64;
// Records and residuals lie within the day; a point may lie before it (negative second).
inline constexpr int32_t kLastSecondOfDay = 86399;
// Kinds of a registered point: none (a default point), and the two kinds the pulsation module
// registers alternately.
inline constexpr int32_t kPointKindNone = -1;
inline constexpr int32_t kPointKindLast = 1;

namespace day_file_detail {

template <std::size_t N>
void encode(uint64_t bits, char (&bytes)[N]) {
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
}

template <std::size_t N>
uint64_t decode(std::string_view bytes, std::size_t at) {
  uint64_t bits = 0;
  for (std::size_t i = 0; i < N; ++i) {
    bits |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return bits;
}

inline uint64_t doubleBits(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace day_file_detail

// Appends the number's bytes to `out`.
inline void putUInt32(std::string& out, uint32_t value) {
  char bytes[kInt32Size];
  day_file_detail::encode(value, bytes);
  out.append(bytes, sizeof bytes);
}
inline void putInt32(std::string& out, int32_t value) {
  putUInt32(out, static_cast<uint32_t>(value));
}
inline void putDouble(std::string& out, double value) {
  char bytes[kDoubleSize];
  day_file_detail::encode(day_file_detail::doubleBits(value), bytes);
  out.append(bytes, sizeof bytes);
}

// Writes the number's bytes to `out` in one unformatted write.
inline void putUInt32(std::ostream& out, uint32_t value) {
  char bytes[kInt32Size];
  day_file_detail::encode(value, bytes);
  out.write(bytes, sizeof bytes);
}
inline void putInt32(std::ostream& out, int32_t value) {
  putUInt32(out, static_cast<uint32_t>(value));
}
inline void putDouble(std::ostream& out, double value) {
  char bytes[kDoubleSize];
  day_file_detail::encode(day_file_detail::doubleBits(value), bytes);
  out.write(bytes, sizeof bytes);
}

// The number at byte `at`; the caller makes sure its bytes are there.
inline uint32_t getUInt32(std::string_view bytes, std::size_t at) {
  return static_cast<uint32_t>(day_file_detail::decode<kInt32Size>(bytes, at));
}
inline int32_t getInt32(std::string_view bytes, std::size_t at) {
  const uint32_t bits = getUInt32(bytes, at);
  // Two's complement, spelled out so that no implementation-defined conversion is involved.
  return bits <= 0x7fffffffu ? static_cast<int32_t>(bits) : -static_cast<int32_t>(~bits) - 1;
}
inline double getDouble(std::string_view bytes, std::size_t at) {
  const uint64_t bits = day_file_detail::decode<kDoubleSize>(bytes, at);
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace tolmo

#endif  // TOLMO_ENGINE_DAYDATA_DAY_FILE_FORMAT_H_
