#include "tests/tools/archive_reader_reference.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/channel_table.h"
#include "tools/archive_files.h"
#include "tools/archive_reader.h"

namespace tolmo {
namespace reference {

namespace {

constexpr std::uint64_t kMissingBits = 0x7FF8000000000000;
constexpr long kSecondsPerDay = 86400;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkLength = sizeof kByteOrderMark - 1;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isBlankOrCr(char c) { return isBlank(c) || c == '\r'; }

bool isDataLine(const std::string& line) { return line.find(';') != std::string::npos; }

// Nothing from `start` on but blanks, CR and NUL bytes.
bool isEmpty(const std::string& line, std::size_t start) {
  for (std::size_t i = start; i < line.size(); ++i) {
    if (!isBlankOrCr(line[i]) && line[i] != '\0') return false;
  }
  return true;
}

// Nothing from `text` to `end` but blanks and CR (an embedded NUL byte is no blank either).
bool onlyBlanksOrCr(const char* text, const char* end) {
  for (; text != end; ++text) {
    if (!isBlankOrCr(*text)) return false;
  }
  return true;
}

// The header's seconds, or -1 when the line from `start` on is no header: after blanks and CR,
// a run of digits worth 0 to 86399, then the end of the line (blanks and CR before it allowed)
// or a blank and any text.
long headerSeconds(const std::string& line, std::size_t start) {
  std::size_t at = start;
  while (at < line.size() && isBlankOrCr(line[at])) ++at;
  const std::size_t digits = at;
  long seconds = 0;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
    seconds = seconds * 10 + (line[at] - '0');
    if (seconds >= kSecondsPerDay) return -1;  // also keeps long digit runs from overflowing
  }
  if (at == digits) return -1;
  if (at < line.size() && isBlank(line[at])) return seconds;
  return onlyBlanksOrCr(line.c_str() + at, line.c_str() + line.size()) ? seconds : -1;
}

bool holdsChannelTag(const std::string& line) {
  for (const char* tag : kChannelTags) {
    if (line.find(tag) != std::string::npos) return true;
  }
  return false;
}

// The value of the field after the line's first ';', up to the next ';' or the line's end, as
// strtod reads it; false when the field is no number with blanks around it.
bool readValue(const std::string& line, double& value) {
  const std::size_t first = line.find(';');
  const std::size_t next = line.find(';', first + 1);
  const char* text = line.c_str() + first + 1;
  const char* field_end = line.c_str() + (next == std::string::npos ? line.size() : next);
  char* end = nullptr;
  value = std::strtod(text, &end);
  if (end == text) return false;
  return onlyBlanksOrCr(end, field_end);  // strtod never reads a ';': end lies within the field
}

// Header seconds lie within one day; the sum cannot overflow for any date of a file name.
time_t addSeconds(time_t base, long seconds) {
  return static_cast<time_t>(static_cast<std::uint64_t>(base) +
                             static_cast<std::uint64_t>(seconds));
}

void printTally(const char* kind, const LineTally& tally, bool& first, std::ostream& out) {
  if (tally.count == 0) return;
  out << (first ? " " : ", ") << kind << ' ' << tally.count << " (first line " << tally.first_line
      << ')';
  first = false;
}

}  // namespace

void LineTally::add(long line) {
  if (count++ == 0) first_line = line;
}

long FileTallies::skipped() const {
  return empty.count + bad_header.count + tag_without_separator.count + data_without_header.count +
         too_long.count;
}

double missingValue() {
  double value;
  std::memcpy(&value, &kMissingBits, sizeof value);
  return value;
}

ArchiveReader::ArchiveReader() {
  for (int i = 0; i < kInputChannels; ++i) value_desc[i] = {kChannelTags[i], false};
}

void ArchiveReader::startFile() {
  bNewBlock = false;
  lSec = 0;
  line_number_ = 0;
  headless_data_lines_ = 0;
  first_headless_line_ = 0;
  tallies_ = FileTallies{};
}

int ArchiveReader::read_input_chunk(std::istream& lines, CTolmoInput& record, std::ostream& log) {
  clearFlags();
  int count = 0;
  bool line_read = false;  // a data line or a header line, not a skipped one
  std::string line;
  while (std::getline(lines, line)) {
    ++line_number_;
    if (line.size() > kMaxArchiveLineLength) {
      tallies_.too_long.add(line_number_);
      continue;
    }
    if (isDataLine(line)) {
      line_read = true;
      if (!bNewBlock && headless_data_lines_++ == 0) first_headless_line_ = line_number_;
      count += fillFromDataLine(line, record);
      continue;
    }
    const bool has_mark =
        line_number_ == 1 && line.compare(0, kByteOrderMarkLength, kByteOrderMark) == 0;
    const std::size_t start = has_mark ? kByteOrderMarkLength : 0;
    const long seconds = headerSeconds(line, start);
    if (seconds < 0) {
      skipLine(line, start);
    } else if (!bNewBlock) {
      line_read = true;
      lSec = seconds;
      bNewBlock = true;
    } else {
      const int filled = count + finishBlock(record, nullptr);
      lSec = seconds;
      return filled;
    }
  }
  const bool had_header = bNewBlock;
  bNewBlock = false;  // the end of a file ends its header state, whether or not a line came
  if (!line_read) return 0;
  if (!had_header) {
    // Data without any header in the file: the block has no time, so no record.
    tallies_.data_without_header = {headless_data_lines_, first_headless_line_};
    headless_data_lines_ = 0;
    return 0;
  }
  return count + finishBlock(record, &log);
}

void ArchiveReader::reportFile(const std::string& path, std::ostream& out) const {
  const long skipped = tallies_.skipped();
  if (skipped > 0) {
    out << "Archive file " << path << ": skipped " << skipped
        << (skipped == 1 ? " line:" : " lines:");
    bool first = true;
    printTally("empty", tallies_.empty, first, out);
    printTally("bad header", tallies_.bad_header, first, out);
    printTally("tag without ';'", tallies_.tag_without_separator, first, out);
    printTally("data without a header", tallies_.data_without_header, first, out);
    printTally("too long", tallies_.too_long, first, out);
    out << std::endl;
  }
  const LineTally& values = tallies_.not_a_number;
  if (values.count > 0) {
    out << "Archive file " << path << ": " << values.count
        << (values.count == 1 ? " value is not a number" : " values are not numbers")
        << ", sent as NaN (first line " << values.first_line << ')' << std::endl;
  }
}

void ArchiveReader::clearFlags() {
  for (auto& channel : value_desc) channel.filled = false;
}

int ArchiveReader::fillFromDataLine(const std::string& line, CTolmoInput& record) {
  for (int i = 0; i < kInputChannels; ++i) {
    ValueDesc& channel = value_desc[i];
    if (channel.filled || line.find(channel.tag) == std::string::npos) continue;
    double value;
    if (readValue(line, value)) {
      record.values[i] = value;
    } else {
      record.values[i] = missingValue();
      tallies_.not_a_number.add(line_number_);
    }
    channel.filled = true;
    return 1;
  }
  return 0;
}

void ArchiveReader::skipLine(const std::string& line, std::size_t start) {
  if (isEmpty(line, start)) {
    tallies_.empty.add(line_number_);
  } else if (holdsChannelTag(line)) {
    tallies_.tag_without_separator.add(line_number_);
  } else {
    tallies_.bad_header.add(line_number_);
  }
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

namespace {

constexpr long kSecondsPerHour = 3600;

// The record's seconds since the day start.
long secondsSinceDayStart(const CTolmoInput& record, time_t day_start) {
  return static_cast<long>(static_cast<std::uint64_t>(record.time.tv_sec) -
                           static_cast<std::uint64_t>(day_start));
}

// Sends the blocks of one open file until it ends or a send fails; false after a failed send.
// `records` counts the blocks read.
bool replayBlocks(std::istream& lines, time_t day_start, ArchiveReader& reader,
                  RecordSender& sender, std::ostream& out, long& records) {
  CTolmoInput emulation_input{};
  for (;;) {
    emulation_input.time = {day_start, 0};
    if (reader.read_input_chunk(lines, emulation_input, out) != kInputChannels) {
      out << "Input file ended prematurely" << std::endl;
      return true;
    }
    ++records;
    const long since = secondsSinceDayStart(emulation_input, day_start);
    if (since % kSecondsPerHour == 0) {
      out << "Time from day start " << since / kSecondsPerHour << std::endl;
    }
    if (!sender.write_to_mq(emulation_input)) {
      out << "Failed to write data to mq" << std::endl;
      return false;
    }
  }
}

}  // namespace

bool replayArchiveFiles(const std::vector<std::string>& files, ArchiveOpener& opener,
                        RecordSender& sender, std::ostream& out) {
  ArchiveReader reader;
  bool all_replayed = true;
  for (const auto& path : files) {
    std::string reason;
    const std::unique_ptr<std::istream> lines = opener.open(path, reason);
    if (!*lines) {
      out << "Cannot open archive file " << path << ": " << reason << std::endl;
      all_replayed = false;
      continue;
    }
    out << "Process file " << path << std::endl;
    const time_t day_start = get_DateFromFileName(path);
    out << "lCurDate =  " << day_start << std::endl;
    reader.startFile();
    long records = 0;
    if (!replayBlocks(*lines, day_start, reader, sender, out, records)) all_replayed = false;
    if (lines->bad()) {
      out << "Cannot read archive file " << path << " after line " << reader.linesRead()
          << ": the rest of it is not replayed" << std::endl;
      all_replayed = false;
    }
    reader.reportFile(path, out);
    if (records == 0 && reader.linesRead() > 0 && !lines->bad()) {
      out << "Archive file " << path << ": " << reader.linesRead()
          << (reader.linesRead() == 1 ? " line" : " lines")
          << " but no record, nothing of it is replayed" << std::endl;
      all_replayed = false;
    }
  }
  return all_replayed;
}

}  // namespace reference
}  // namespace tolmo
