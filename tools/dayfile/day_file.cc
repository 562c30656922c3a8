/*
 * Decodes day-data bytes in one forward pass of a FieldReader: the date head, then blocks of
 * header, kind-specific result set and records, until the bytes end exactly after a block or a
 * read fails. Every read passes a lambda naming what it expects, so the error can name the field
 * and block that broke. The first failure stops the pass, and run() returns the blocks completed
 * before it along with the reader's error. With Records::kSummarized the records pass through
 * reused scratch vectors and only their summary stays in the block.
 */
#include "tools/dayfile/day_file.h"

#include <limits>
#include <utility>

#include "engine/daydata/day_file_format.h"
#include "tools/dayfile/field_reader.h"

namespace dayfile {
namespace {

using tolmo::kDateHeadSize;
using tolmo::kLastSecondOfDay;
using tolmo::kMaxValueCount;

std::string number(int64_t value) { return std::to_string(value); }

// Printable ASCII in quotes, every other byte as \xNN, so a corrupt head stays one line.
std::string quoted(std::string_view bytes) {
  // Example: the bytes A, quote, newline give "A\x22\x0a"; the quote and backslash are escaped
  // too, so the text's own quotes stay unambiguous.
  static const char kHex[] = "0123456789abcdef";
  std::string text = "\"";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
      text += c;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0x0f];
    }
  }
  return text + "\"";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int twoDigits(std::string_view text, size_t at) {
  // Callers check both characters are digits first; "07" gives 7.
  return (text[at] - '0') * 10 + text[at + 1] - '0';
}

// "DD.MM.YYYY" with a day from 01 to 31 and a month from 01 to 12.
bool isDateHead(std::string_view head) {
  // head must hold kDateHeadSize bytes, which readHead checks before calling. Day and month are
  // checked apart, so "31.02.2012" passes, and the year may be any four digits.
  for (size_t i = 0; i < kDateHeadSize; ++i) {
    const bool dot = i == 2 || i == 5;
    if (dot ? head[i] != '.' : !isDigit(head[i])) return false;
  }
  const int day = twoDigits(head, 0);
  const int month = twoDigits(head, 3);
  return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

constexpr char kDateHeadText[] = "the date head DD.MM.YYYY";
// The lowest int32, so a pulse point's second has no lower bound, since points of earlier days are
// negative.
constexpr int32_t kAnySecond = std::numeric_limits<int32_t>::min();
constexpr char kDayRange[] = ": from 0 to 86399";
constexpr char kPointSecondRange[] = ": at most 86399";
constexpr char kValueCountRange[] = ": from 0 to 64";
// A change of either bound fails to compile here instead of printing a wrong range.
static_assert(kLastSecondOfDay == 86399 && kMaxValueCount == 64, "the range texts name the bounds");

class Decoder {
 public:
  Decoder(std::string_view bytes, Records records) : in_(bytes), records_(records) {}
  Decoded run();

 private:
  bool readHead(DayFile& file);
  bool readBlock(size_t index, Block& block);
  bool readHeader(size_t index, Block& block);
  bool readResultSet(Block& block);
  bool readPoints(std::vector<PulsePoint>& points);
  bool readStratifResiduals(std::vector<StratifResidual>& residuals);
  bool readMcpResiduals(std::vector<McpResidual>& residuals);
  bool readMcpResidual(uint32_t index, McpResidual& residual);
  bool readTemperatureResiduals(std::vector<TemperatureResidual>& residuals);
  bool readRecords(Block& block);
  bool readRecord(uint32_t index, size_t value_count, std::vector<int32_t>& seconds,
                  std::vector<double>& values);

  std::string of() const { return " of " + block_; }

  FieldReader in_;
  Records records_;
  // With Records::kSummarized, each block's records are read here and summarised; the space is
  // reused from block to block.
  std::vector<int32_t> scratch_seconds_;
  std::vector<double> scratch_values_;
  // Rebuilt for each block by readHeader and read through of() in every message.
  std::string block_;  // "block 2 (stratification task 7)", growing as the header is read
  // The first byte cannot open a date head: the file is no day-data file at all.
  bool not_a_day_file_ = false;
};

Decoded Decoder::run() {
  Decoded decoded;
  if (readHead(decoded.file)) {
    while (!in_.atEnd()) {
      Block block;
      // Blocks are numbered from 1; a block that fails is not pushed, so only whole blocks stay.
      if (!readBlock(decoded.file.blocks.size() + 1, block)) break;
      decoded.file.blocks.push_back(std::move(block));
    }
  }
  decoded.error = in_.error();
  // not_a_day_file_ is set only by the first-byte check, so it is true only for that failure.
  if (decoded.error) decoded.error->not_a_day_file = not_a_day_file_;
  return decoded;
}

bool Decoder::readHead(DayFile& file) {
  // The engine opens every day-data file with its date, so an empty file is one whose writing
  // failed, and a file that does not start with a digit is something else (a day report, say).
  if (in_.atEnd()) return in_.fail(0, kDateHeadText, "an empty file");
  const std::string_view head = in_.peek(kDateHeadSize);
  // peek yields at least one byte here because the reader is not at its end; testing the digit
  // before the length reports a short non-digit file as no day file rather than as truncated.
  if (!isDigit(head[0])) {
    not_a_day_file_ = true;
    return in_.fail(0, kDateHeadText, quoted(head));
  }
  // "07.03" followed by the end of the file is a truncated head.
  if (head.size() < kDateHeadSize) return in_.truncated(kDateHeadText, kDateHeadSize);
  if (!isDateHead(head)) return in_.fail(0, kDateHeadText, quoted(head));
  file.date = std::string(head);
  return in_.skip(kDateHeadSize);
}

bool Decoder::readBlock(size_t index, Block& block) {
  // Taken before the header, so it points at the kind field.
  block.offset = in_.position();
  return readHeader(index, block) && readResultSet(block) && readRecords(block);
}

bool Decoder::readHeader(size_t index, Block& block) {
  block_ = "block " + number(static_cast<int64_t>(index));
  const size_t kind_at = in_.position();
  if (!in_.readInt32([&] { return "the task kind" + of(); }, &block.kind)) return false;
  // readResultSet relies on this check: it sends every kind it does not list to the temperature
  // reader.
  if (!tolmo::isDayBlockKind(block.kind)) {
    return in_.fail(kind_at, "the task kind" + of() + ": 1, 2, 3 or 5", number(block.kind));
  }
  block_ += std::string(" (") + kindName(block.kind) + ")";
  if (!in_.readInt32([&] { return "the task number" + of(); }, &block.number)) return false;
  // The closing ")" becomes a space, so "block 2 (stratification)" grows into "block 2
  // (stratification task 7)".
  block_.back() = ' ';
  block_ += "task " + number(block.number) + ")";
  // value_count from 0 to kMaxValueCount; it sizes the records read later.
  return in_.readBounded([&] { return "the value count" + of(); }, 0, kMaxValueCount,
                         kValueCountRange, &block.value_count);
}

bool Decoder::readResultSet(Block& block) {
  switch (block.kind) {
    case tolmo::kPulsationBlock:
      return readPoints(block.result.emplace<std::vector<PulsePoint>>());
    case tolmo::kStratificationBlock:
      return readStratifResiduals(block.result.emplace<std::vector<StratifResidual>>());
    case tolmo::kMcpLoadBlock:
      return readMcpResiduals(block.result.emplace<std::vector<McpResidual>>());
    default:  // the temperature kind: readHeader lets no other kind through
      return readTemperatureResiduals(block.result.emplace<std::vector<TemperatureResidual>>());
  }
}

bool Decoder::readPoints(std::vector<PulsePoint>& points) {
  uint32_t count = 0;
  // readCount weighs the count against kPointSize, so an impossible count fails before any point
  // is read; the last text names the element size for the message.
  if (!in_.readCount([&] { return "the point count" + of(); }, false, tolmo::kPointSize,
                     "points of 24 bytes", &count)) {
    return false;
  }
  // Counted from 1, so messages say "point 1" for the first.
  for (uint32_t i = 1; i <= count; ++i) {
    const auto name = [&] { return " of point " + number(i) + of(); };
    PulsePoint p{};
    if (!in_.readBounded([&] { return "the kind" + name(); }, tolmo::kPointKindNone,
                         tolmo::kPointKindLast, ": -1, 0 or 1", &p.kind) ||
        !in_.readBounded([&] { return "the second" + name(); }, kAnySecond, kLastSecondOfDay,
                         kPointSecondRange, &p.second) ||
        !in_.readDouble([&] { return "value 1" + name(); }, &p.value1) ||
        !in_.readDouble([&] { return "value 2" + name(); }, &p.value2)) {
      return false;
    }
    points.push_back(p);
  }
  return true;
}

bool Decoder::readStratifResiduals(std::vector<StratifResidual>& residuals) {
  uint32_t count = 0;
  if (!in_.readCount([&] { return "the residual count" + of(); }, false,
                     tolmo::kStratifResidualSize, "residuals of 28 bytes", &count)) {
    return false;
  }
  for (uint32_t i = 1; i <= count; ++i) {
    const auto name = [&] { return " of residual " + number(i) + of(); };
    StratifResidual r{};
    if (!in_.readBounded([&] { return "the second" + name(); }, 0, kLastSecondOfDay, kDayRange,
                         &r.second) ||
        !in_.readDouble([&] { return "value 1" + name(); }, &r.value1) ||
        !in_.readDouble([&] { return "value 2" + name(); }, &r.value2) ||
        !in_.readDouble([&] { return "value 3" + name(); }, &r.value3)) {
      return false;
    }
    residuals.push_back(r);
  }
  return true;
}

bool Decoder::readMcpResiduals(std::vector<McpResidual>& residuals) {
  uint32_t count = 0;
  // A residual's length depends on its pair count, so the count is weighed against the smallest
  // residual, its second and pair count; each pair count is then checked in readMcpResidual.
  if (!in_.readCount([&] { return "the residual count" + of(); }, false,
                     tolmo::kMcpResidualHeadSize, "residuals of 8 bytes or more", &count)) {
    return false;
  }
  for (uint32_t i = 1; i <= count; ++i) {
    McpResidual residual;
    if (!readMcpResidual(i, residual)) return false;
    residuals.push_back(std::move(residual));
  }
  return true;
}

bool Decoder::readMcpResidual(uint32_t index, McpResidual& residual) {
  const auto name = [&] { return " of residual " + number(index) + of(); };
  uint32_t count = 0;
  // The second must fall inside the day, unlike a pulse point's.
  if (!in_.readBounded([&] { return "the second" + name(); }, 0, kLastSecondOfDay, kDayRange,
                       &residual.second) ||
      !in_.readCount([&] { return "the pair count" + name(); }, false, tolmo::kMcpPairSize,
                     "pairs of 12 bytes", &count)) {
    return false;
  }
  for (uint32_t i = 1; i <= count; ++i) {
    McpPair pair{};
    if (!in_.readInt32([&] { return "the key of pair " + number(i) + name(); }, &pair.key) ||
        !in_.readDouble([&] { return "the value of pair " + number(i) + name(); }, &pair.value)) {
      return false;
    }
    residual.pairs.push_back(pair);
  }
  return true;
}

bool Decoder::readTemperatureResiduals(std::vector<TemperatureResidual>& residuals) {
  uint32_t count = 0;
  if (!in_.readCount([&] { return "the residual count" + of(); }, false,
                     tolmo::kTemperatureResidualSize, "residuals of 12 bytes", &count)) {
    return false;
  }
  for (uint32_t i = 1; i <= count; ++i) {
    const auto name = [&] { return " of residual " + number(i) + of(); };
    TemperatureResidual r{};
    if (!in_.readBounded([&] { return "the second" + name(); }, 0, kLastSecondOfDay, kDayRange,
                         &r.second) ||
        !in_.readDouble([&] { return "the value" + name(); }, &r.value)) {
      return false;
    }
    residuals.push_back(r);
  }
  return true;
}

bool Decoder::readRecords(Block& block) {
  // Each record is read below as a second and N doubles; recordSize gives the bytes the count is
  // weighed against.
  const size_t size = tolmo::recordSize(block.value_count);
  uint32_t count = 0;
  if (!in_.readCount([&] { return "the record count" + of(); }, true, size,
                     "records of " + number(static_cast<int64_t>(size)) + " bytes", &count)) {
    return false;
  }
  const bool kept = records_ == Records::kKept;
  std::vector<int32_t>& seconds = kept ? block.record_seconds : scratch_seconds_;
  std::vector<double>& values = kept ? block.record_values : scratch_values_;
  // Cleared because the scratch vectors still hold the previous block's records; their capacity is
  // kept.
  seconds.clear();
  values.clear();
  const auto n = static_cast<size_t>(block.value_count);
  seconds.reserve(count);  // the count fits in the rest of the file
  values.reserve(count * n);
  for (uint32_t i = 1; i <= count; ++i) {
    if (!readRecord(i, n, seconds, values)) return false;
  }
  // Summarised from the scratch vectors, so the block's own record vectors stay empty.
  if (!kept) block.record_summary = summarizeRecords(block.value_count, seconds, values);
  return true;
}

bool Decoder::readRecord(uint32_t index, size_t value_count, std::vector<int32_t>& seconds,
                         std::vector<double>& values) {
  int32_t second = 0;
  if (!in_.readBounded([&] { return "the second of record " + number(index) + of(); }, 0,
                       kLastSecondOfDay, kDayRange, &second)) {
    return false;
  }
  // The second is pushed before its values; if a value then fails, the partial record is left
  // behind, but the block is dropped with it.
  seconds.push_back(second);
  for (size_t v = 1; v <= value_count; ++v) {
    double value = 0.0;
    if (!in_.readDouble([&] { return "value " + number(v) + " of record " + number(index) + of(); },
                        &value)) {
      return false;
    }
    values.push_back(value);
  }
  return true;
}

}  // namespace

// Each call builds its own Decoder, so calls share no state.
Decoded decodeDayFile(std::string_view bytes, Records records) {
  return Decoder(bytes, records).run();
}

const char* kindName(int32_t kind) {
  // Any other kind gives nullptr; the block filter then writes "kind 4" for kind 4.
  switch (kind) {
    case tolmo::kPulsationBlock:
      return "pulsation";
    case tolmo::kStratificationBlock:
      return "stratification";
    case tolmo::kMcpLoadBlock:
      return "MCP load";
    case tolmo::kTemperatureBlock:
      return "temperature";
    default:
      return nullptr;
  }
}

}  // namespace dayfile
