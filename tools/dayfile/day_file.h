// Decodes the bytes of a day-data file into its date head and task blocks. Pure: bytes in, a
// decoded file out. A fault (truncation, impossible count, unknown kind, value out of range)
// stops the decoding: the blocks before it are kept whole, the broken block is dropped, and the
// error names the byte offset and what was expected there.
#ifndef TOLMO_TOOLS_DAYFILE_DAY_FILE_H_
#define TOLMO_TOOLS_DAYFILE_DAY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/dayfile/decode_error.h"
#include "tools/dayfile/value_extremes.h"

namespace dayfile {

struct PulsePoint {
  int32_t kind;    // -1 none, 0 and 1 the two kinds the pulsation module registers
  int32_t second;  // negative for a point of an earlier day
  double value1;
  double value2;
};

struct StratifResidual {
  int32_t second;
  double value1;
  double value2;
  double value3;
};

struct McpPair {
  int32_t key;
  double value;
};

struct McpResidual {
  int32_t second;
  std::vector<McpPair> pairs;
};

struct TemperatureResidual {
  int32_t second;
  double value;
};

// The result set of a block; the alternative follows the block's kind.
using ResultSet = std::variant<std::vector<PulsePoint>, std::vector<StratifResidual>,
                               std::vector<McpResidual>, std::vector<TemperatureResidual>>;

struct Block {
  size_t offset = 0;  // where the block begins in the file
  int32_t kind = 0;
  int32_t number = 0;
  int32_t value_count = 0;  // N
  ResultSet result;
  // The records, flat: second i goes with values [i * N, (i + 1) * N).
  std::vector<int32_t> record_seconds;
  std::vector<double> record_values;
  // Decoded with Records::kSummarized: the records' count and extremes, the records left empty.
  std::optional<RecordSummary> record_summary;
};

struct DayFile {
  std::optional<std::string> date;  // "DD.MM.YYYY"; absent when the decoding failed at the head
  std::vector<Block> blocks;
};

struct Decoded {
  DayFile file;                      // everything decoded before the fault
  std::optional<DecodeError> error;  // empty when the whole file decoded
};

// What the decoding keeps of each block's records: all of them, or only their summary (a day
// of several hundred thousand records then needs no memory for them).
enum class Records { kKept, kSummarized };

// Every day-data file opens with its date head: the engine writes it first in every one. An
// empty file is damaged (nothing at all means a failed write); a file whose first byte is not an
// ASCII digit is not a day-data file (DecodeError::not_a_day_file), and nothing of it is decoded.
Decoded decodeDayFile(std::string_view bytes, Records records = Records::kKept);

// The kind's word in messages and output ("pulsation"), or nullptr for an unknown kind.
const char* kindName(int32_t kind);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_DAY_FILE_H_
