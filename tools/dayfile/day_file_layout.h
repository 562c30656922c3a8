// The byte layout of a day-data file "brk1_YYYY_MM_DD_TolmoT.dat": sizes, task kinds and the
// bounds a well-formed file keeps. Integers are little-endian two's complement, doubles IEEE-754
// binary64 little-endian, nothing is padded or aligned. Only constants live here.
#ifndef TOLMO_TOOLS_DAYFILE_DAY_FILE_LAYOUT_H_
#define TOLMO_TOOLS_DAYFILE_DAY_FILE_LAYOUT_H_

#include <cstddef>
#include <cstdint>

namespace dayfile {

// The file: an optional date head, then task blocks back to back, no count, no terminator.
//   [ "DD.MM.YYYY" ]            10 ASCII bytes, written when the pulsation module opens the file
//   block, block, ...           pulsation blocks first, then stratification blocks; a restart
//                               without the pulsation module appends a second stratification series
//
// One block:
//   +0   int32  task kind (1 pulsation, 2 stratification, 3 MCP load, 5 temperature)
//   +4   int32  task number
//   +8   int32  value count N
//   +12  result set by kind, each opening with an int32 count K:
//          kind 1: K points     int32 point kind (-1, 0, 1), int32 second, double v1, double v2
//          kind 2: K residuals  int32 second, double v1, double v2, double v3
//          kind 3: K residuals  int32 second, int32 pair count P, P x (int32 key, double value)
//          kind 5: K residuals  int32 second, double value
//   then uint32 record count R, then R records: int32 second of the day, N doubles
constexpr size_t kDateHeadSize = 10;
constexpr size_t kInt32Size = 4;
constexpr size_t kDoubleSize = 8;
constexpr size_t kBlockHeaderSize = 3 * kInt32Size;
constexpr size_t kCountSize = kInt32Size;
constexpr size_t kPointSize = 2 * kInt32Size + 2 * kDoubleSize;
constexpr size_t kStratifResidualSize = kInt32Size + 3 * kDoubleSize;
constexpr size_t kMcpResidualHeadSize = 2 * kInt32Size;
constexpr size_t kMcpPairSize = kInt32Size + kDoubleSize;
constexpr size_t kTemperatureResidualSize = kInt32Size + kDoubleSize;

static_assert(kBlockHeaderSize == 12, "kind, number, value count");
static_assert(kPointSize == 24, "point record");
static_assert(kStratifResidualSize == 28, "stratification residual record");
static_assert(kMcpPairSize == 12, "MCP key and value");
static_assert(kTemperatureResidualSize == 12, "temperature residual record");

constexpr size_t recordSize(int32_t value_count) {
  return kInt32Size + kDoubleSize * static_cast<size_t>(value_count);
}

enum TaskKind : int32_t {
  kPulsation = 1,
  kStratification = 2,
  kMcpLoad = 3,
  kTemperature = 5,
};

// The engine's tasks carry two values per sample; a larger bound leaves room for other kinds
// while a corrupt value count is still caught before it frames the records.
constexpr int32_t kMaxValueCount = 64;
constexpr int32_t kLastSecondOfDay = 86399;

// Kinds of a registered pulsation point: none (default point), and the two kinds the pulsation
// module registers alternately.
constexpr int32_t kPointKindNone = -1;
constexpr int32_t kPointKindLast = 1;

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_DAY_FILE_LAYOUT_H_
