#include "tools/archive_reader.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

constexpr std::uint64_t kMissingBits = 0x7FF8000000000000;
constexpr long kSecondsPerDay = 86400;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkLength = sizeof kByteOrderMark - 1;

constexpr std::size_t kPieceSize = std::size_t{1} << 18;  // bytes asked of the stream at once
// Plain decimals of at most so many digits lie within 1e-19 and 1e19: no range error.
constexpr std::size_t kPlainDecimalDigits = 19;
// Whole numbers up to 2^53 and the powers of ten up to 10^22 are doubles exactly.
constexpr std::uint64_t kExactWholeLimit = std::uint64_t{1} << 53;
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isBlankOrCr(char c) { return isBlank(c) || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Nothing from `start` on but blanks, CR and NUL bytes.
bool isEmpty(std::string_view line, std::size_t start) {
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

// Nothing from `text` on but blanks and CR up to the next ';' or the line's end `end`: the
// value's field ends there.
bool fieldEndsAt(const char* text, const char* end) {
  for (; text != end && *text != ';'; ++text) {
    if (!isBlankOrCr(*text)) return false;
  }
  return true;
}

// The header's seconds, or -1 when the line from `start` on is no header: after blanks and CR,
// a run of digits worth 0 to 86399, then the end of the line (blanks and CR before it allowed)
// or a blank and any text, such as the clock time ("36000 10:00:00").
long headerSeconds(std::string_view line, std::size_t start) {
  std::size_t at = start;
  while (at < line.size() && isBlankOrCr(line[at])) ++at;
  const std::size_t digits = at;
  long seconds = 0;
  for (; at < line.size() && isDigit(line[at]); ++at) {
    seconds = seconds * 10 + (line[at] - '0');
    if (seconds >= kSecondsPerDay) return -1;  // also keeps long digit runs from overflowing
  }
  if (at == digits) return -1;
  if (at < line.size() && isBlank(line[at])) return seconds;
  return onlyBlanksOrCr(line.data() + at, line.data() + line.size()) ? seconds : -1;
}

bool holdsChannelTag(std::string_view line) {
  for (const char* tag : kChannelTags) {
    if (line.find(tag) != std::string_view::npos) return true;
  }
  return false;
}

// A value spelled "-?D+(.D+)?" with at most kPlainDecimalDigits digits and nothing but blanks
// and CR after it up to the field's end: read with std::from_chars, and the end of its digits
// returned; nullptr for any other spelling. strtod reads such a spelling to the same end (a blank,
// a CR, the ';' that ends the field or the line's NUL cannot continue a number), and while the
// rounding is to nearest and the decimal point is '.', both give the double nearest to the
// decimal, ties to even: the same bits. The spelling has no '+', blank or prefix that the two
// read differently, and its few digits keep the value far from overflow and underflow.
//
// Most values have few digits: the digits as a whole number M of at most 2^53 and k digits
// after the point, k at most 22. Then M and 10^k are doubles exactly, and the one division
// M / 10^k, rounded to nearest, is the double nearest to the decimal: the same bits again,
// without the general reading.
const char* readPlainDecimal(const char* text, const char* end, double& value) {
  const char* digits = text;
  const bool negative = digits != end && *digits == '-';
  if (negative) ++digits;
  std::uint64_t whole = 0;  // the digits without the point; at most 19 of them fit
  const char* stop = digits;
  for (; stop != end && isDigit(*stop); ++stop) {
    whole = whole * 10 + static_cast<unsigned>(*stop - '0');
  }
  if (stop == digits) return nullptr;
  std::size_t count = static_cast<std::size_t>(stop - digits);
  std::size_t fraction_digits = 0;
  if (stop != end && *stop == '.') {
    const char* fraction = ++stop;
    for (; stop != end && isDigit(*stop); ++stop) {
      whole = whole * 10 + static_cast<unsigned>(*stop - '0');
    }
    if (stop == fraction) return nullptr;
    fraction_digits = static_cast<std::size_t>(stop - fraction);
    count += fraction_digits;
  }
  if (count > kPlainDecimalDigits || !fieldEndsAt(stop, end)) return nullptr;
  if (whole <= kExactWholeLimit && fraction_digits < kExactPowersOfTen.size()) {
    const double quotient = static_cast<double>(whole) / kExactPowersOfTen[fraction_digits];
    value = negative ? -quotient : quotient;
    return stop;
  }
  const std::from_chars_result result = std::from_chars(text, stop, value);
  if (result.ec != std::errc() || result.ptr != stop) return nullptr;  // never, by the above
  return stop;
}

// The value of the field from `text` (after the line's first ';') to the next ';' or the line's
// end `end`, where a NUL byte stands, as strtod reads it; false when the field is no number
// with blanks around it. strtod never reads a ';', so it stops within the field.
bool readValue(const char* text, const char* end, bool plain_decimals, double& value) {
  const char* number_end = plain_decimals ? readPlainDecimal(text, end, value) : nullptr;
  if (number_end == nullptr) {
    char* stop = nullptr;
    value = std::strtod(text, &stop);
    if (stop == text) return false;
    number_end = stop;
  }
  return fieldEndsAt(number_end, end);
}

// Whether std::from_chars reads plain decimals exactly as strtod does now: rounding to nearest
// (from_chars always does; strtod follows the rounding mode) and '.' as the decimal point.
bool plainDecimalsAsStrtod() {
  return std::fegetround() == FE_TONEAREST &&
         std::strcmp(std::localeconv()->decimal_point, ".") == 0;
}

std::uint64_t headOf(const char* text) {
  std::uint64_t head;
  std::memcpy(&head, text, sizeof head);
  return head;
}

std::uint32_t tailOf(const char* text) {
  std::uint32_t tail;
  std::memcpy(&tail, text + sizeof(std::uint64_t), sizeof tail);
  return tail;
}

std::size_t tagHash(std::uint64_t head, std::uint32_t tail, std::size_t slots) {
  const std::uint64_t mixed =
      (head ^ (static_cast<std::uint64_t>(tail) * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(mixed >> 32) & (slots - 1);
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
  static_assert(kTagLength == sizeof(std::uint64_t) + sizeof(std::uint32_t), "head and tail");
  tags_indexed_ = true;
  for (int i = 0; i < kInputChannels; ++i) {
    value_desc[i] = {kChannelTags[i], false};
    const std::string_view tag = kChannelTags[i];
    if (tag.size() != kTagLength || tag.find(';') != std::string_view::npos) tags_indexed_ = false;
  }
  if (!tags_indexed_) return;  // every data line then takes the literal rule
  for (int i = 0; i < kInputChannels; ++i) {
    const std::uint64_t head = headOf(kChannelTags[i]);
    const std::uint32_t tail = tailOf(kChannelTags[i]);
    const int first = tagChannel(kChannelTags[i]);  // a repeated tag keeps its first channel
    channel_tags_[i] = {head, tail, first >= 0 ? first : i};
    if (first >= 0) continue;
    std::size_t slot = tagHash(head, tail, kTagSlots);
    while (tag_slots_[slot].channel >= 0) slot = (slot + 1) & (kTagSlots - 1);
    tag_slots_[slot] = {head, tail, i};
  }
}

void ArchiveReader::startFile() {
  next_ = scanned_ = received_ = dropped_ = 0;
  source_ = nullptr;
  bNewBlock = false;
  lSec = 0;
  line_number_ = 0;
  headless_data_lines_ = 0;
  first_headless_line_ = 0;
  tallies_ = FileTallies{};
}

int ArchiveReader::read_input_chunk(std::istream& lines, CTolmoInput& record, std::ostream& log) {
  clearFlags();
  plain_decimals_ = plainDecimalsAsStrtod();
  int count = 0;
  bool line_read = false;  // a data line or a header line, not a skipped one
  std::string_view line;
  bool too_long = false;
  while (nextLine(lines, line, too_long)) {
    ++line_number_;
    if (too_long) {
      tallies_.too_long.add(line_number_);
      continue;
    }
    const int leading = leadingTagChannel(line);
    const std::size_t separator = leading >= 0 ? kTagLength : line.find(';');
    if (separator != std::string_view::npos) {
      line_read = true;
      if (!bNewBlock && headless_data_lines_++ == 0) first_headless_line_ = line_number_;
      count += fillFromDataLine(line, separator, leading, record);
      continue;
    }
    const bool has_mark = line_number_ == 1 &&
                          line.substr(0, kByteOrderMarkLength) == std::string_view(kByteOrderMark);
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

int ArchiveReader::tagChannel(const char* text) const {
  const std::uint64_t head = headOf(text);
  const std::uint32_t tail = tailOf(text);
  for (std::size_t slot = tagHash(head, tail, kTagSlots);; slot = (slot + 1) & (kTagSlots - 1)) {
    const TagSlot& entry = tag_slots_[slot];
    if (entry.channel < 0) return -1;
    if (entry.head == head && entry.tail == tail) return entry.channel;
  }
}

int ArchiveReader::leadingTagChannel(std::string_view line) {
  if (!tags_indexed_ || line.size() <= kTagLength || line[kTagLength] != ';') return -1;
  const TagSlot& guessed = channel_tags_[guess_];
  int channel = guessed.channel;
  if (headOf(line.data()) != guessed.head || tailOf(line.data()) != guessed.tail) {
    channel = tagChannel(line.data());
    if (channel < 0) return -1;
  }
  guess_ = channel + 1 < kInputChannels ? channel + 1 : 0;
  return channel;
}

int ArchiveReader::firstUnfilledChannelIn(std::string_view line) const {
  for (int i = 0; i < kInputChannels; ++i) {
    const ValueDesc& channel = value_desc[i];
    if (!channel.filled && line.find(channel.tag) != std::string_view::npos) return i;
  }
  return -1;
}

// A line "T;rest" that starts with the tag T and ';' holds no other tag than T: every tag has
// kTagLength characters and no ';', so one that starts inside T would take in the ';', and one
// within the rest is sought below (none fits a rest shorter than a tag). Of the channels whose
// tag occurs in the line, the first unfilled one is then T's first channel if that one is
// unfilled; otherwise, and for every other line, the channels are tried one by one.
int ArchiveReader::fillFromDataLine(std::string_view line, std::size_t separator, int leading,
                                    CTolmoInput& record) {
  int found = -1;
  if (leading >= 0 && !value_desc[leading].filled) {
    found = leading;
    for (std::size_t at = kTagLength + 1; at + kTagLength <= line.size(); ++at) {
      if (tagChannel(line.data() + at) >= 0) {
        found = -1;
        break;
      }
    }
  }
  if (found < 0) found = firstUnfilledChannelIn(line);
  if (found < 0) return 0;
  double value;
  const char* end = line.data() + line.size();
  if (readValue(line.data() + separator + 1, end, plain_decimals_, value)) {
    record.values[found] = value;
  } else {
    record.values[found] = missingValue();
    tallies_.not_a_number.add(line_number_);
  }
  value_desc[found].filled = true;
  return 1;
}

void ArchiveReader::skipLine(std::string_view line, std::size_t start) {
  if (isEmpty(line, start)) {
    tallies_.empty.add(line_number_);
  } else if (holdsChannelTag(line)) {
    tallies_.tag_without_separator.add(line_number_);
  } else {
    tallies_.bad_header.add(line_number_);
  }
}

bool ArchiveReader::nextLine(std::istream& lines, std::string_view& line, bool& too_long) {
  if (lines.rdbuf() != source_) {  // another stream: what was read ahead is not its
    next_ = scanned_ = received_ = dropped_ = 0;
    source_ = lines.rdbuf();
  }
  for (;;) {
    const void* newline = scanned_ == received_
                              ? nullptr
                              : std::memchr(buffer_.data() + scanned_, '\n', received_ - scanned_);
    if (newline != nullptr) {
      const std::size_t end =
          static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.data());
      buffer_[end] = '\0';
      too_long = dropped_ + (end - next_) > kMaxArchiveLineLength;
      line = too_long ? std::string_view() : std::string_view(buffer_.data() + next_, end - next_);
      next_ = scanned_ = end + 1;
      dropped_ = 0;
      return true;
    }
    scanned_ = received_;
    if (received_ - next_ > kMaxArchiveLineLength) {  // too long: none of it is kept
      dropped_ += received_ - next_;
      next_ = received_;
    }
    if (!receive(lines)) break;
  }
  if (lines.bad()) {  // std::getline gives no line that a read error cut
    next_ = received_;
    dropped_ = 0;
  }
  if (next_ == received_ && dropped_ == 0) {
    lines.setstate(std::ios::failbit);  // as std::getline finding no further line
    return false;
  }
  buffer_[received_] = '\0';  // receive() keeps a byte free after the bytes received
  too_long = dropped_ + (received_ - next_) > kMaxArchiveLineLength;
  line = too_long ? std::string_view()
                  : std::string_view(buffer_.data() + next_, received_ - next_);
  next_ = scanned_ = received_;
  dropped_ = 0;
  return true;
}

// Takes only what the stream buffer holds ready, after asking it to fill when it holds
// nothing: a read error (an exception from the buffer) then loses no byte it gave before, and
// the lines before it are read, as std::getline reads them.
bool ArchiveReader::receive(std::istream& lines) {
  if (!lines.good()) return false;
  const std::size_t unread = received_ - next_;
  if (next_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + next_, unread);
    scanned_ -= next_;
    received_ = unread;
    next_ = 0;
  }
  if (buffer_.size() < received_ + kPieceSize + 1) buffer_.resize(received_ + kPieceSize + 1);
  using Traits = std::istream::traits_type;
  std::streambuf& source = *lines.rdbuf();
  std::streamsize taken = 0;
  bool ended = false;
  try {
    if (Traits::eq_int_type(source.sgetc(), Traits::eof())) {
      ended = true;
    } else {
      const std::streamsize ready = source.in_avail();
      char* into = buffer_.data() + received_;
      if (ready > 0) {
        taken = source.sgetn(into, std::min(ready, static_cast<std::streamsize>(kPieceSize)));
      } else {  // a stream buffer without a get area: one character at a time
        *into = Traits::to_char_type(source.sbumpc());
        taken = 1;
      }
    }
  } catch (...) {
    // As std::getline does: the stream turns bad, and the error is thrown on only when the
    // stream asks for that.
    if ((lines.exceptions() & std::ios::badbit) == 0) {
      lines.setstate(std::ios::badbit);
      return false;
    }
    try {
      lines.setstate(std::ios::badbit);
    } catch (...) {
    }
    throw;
  }
  if (ended) {
    lines.setstate(std::ios::eofbit);
    return false;
  }
  received_ += static_cast<std::size_t>(taken);
  return true;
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
