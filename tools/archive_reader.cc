#include "tools/archive_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

constexpr std::uint64_t kMissingBits = 0x7FF8000000000000;

bool isHeader(const std::string& line) { return line.find(';') == std::string::npos; }

// The line's leading decimal integer; an empty line or one without a number gives 0.
long headerSeconds(const std::string& line) { return std::strtol(line.c_str(), nullptr, 10); }

// Archive seconds may be anything; the sum wraps instead of overflowing.
time_t addSeconds(time_t base, long seconds) {
  return static_cast<time_t>(static_cast<std::uint64_t>(base) +
                             static_cast<std::uint64_t>(seconds));
}

}  // namespace

double missingValue() {
  double value;
  std::memcpy(&value, &kMissingBits, sizeof value);
  return value;
}

ArchiveReader::ArchiveReader() {
  for (int i = 0; i < kInputChannels; ++i) value_desc[i] = {kChannelTags[i], false};
}

int ArchiveReader::read_input_chunk(std::istream& lines, CTolmoInput& record, std::ostream& log) {
  clearFlags();
  int count = 0;
  bool line_read = false;
  std::string line;
  while (std::getline(lines, line)) {
    line_read = true;
    if (!isHeader(line)) {
      count += fillFromDataLine(line, record);
    } else if (!bNewBlock) {
      lSec = headerSeconds(line);
      bNewBlock = true;
    } else {
      const int filled = count + finishBlock(record, nullptr);
      lSec = headerSeconds(line);
      return filled;
    }
  }
  bNewBlock = false;  // the end of a file ends its header state, whether or not a line came
  if (!line_read) return count;
  return count + finishBlock(record, &log);
}

void ArchiveReader::clearFlags() {
  for (auto& channel : value_desc) channel.filled = false;
}

int ArchiveReader::fillFromDataLine(const std::string& line, CTolmoInput& record) {
  for (int i = 0; i < kInputChannels; ++i) {
    ValueDesc& channel = value_desc[i];
    if (channel.filled || line.find(channel.tag) == std::string::npos) continue;
    record.values[i] = std::strtod(line.c_str() + line.find(';') + 1, nullptr);
    channel.filled = true;
    return 1;
  }
  return 0;
}

int ArchiveReader::finishBlock(CTolmoInput& record, std::ostream* missing_log) {
  record.time.tv_sec = addSeconds(record.time.tv_sec, lSec);
  int count = 0;
  for (int i = 0; i < kInputChannels; ++i) {
    if (value_desc[i].filled) continue;
    if (missing_log != nullptr) *missing_log << value_desc[i].tag << " is NaN" << std::endl;
    record.values[i] = missingValue();
    ++count;
  }
  return count;
}

}  // namespace tolmo
