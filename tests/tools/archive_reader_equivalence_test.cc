// The tools' archive reader against the std::getline reader kept as the reference
// (archive_reader_reference.h): for every archive below both give the same records byte for
// byte, print the same lines, count the same lines and leave the stream in the same state,
// whether the stream hands its bytes out all at once or a few at a time, fails part-way or
// comes from a file on disk. The archives: hours of the sample archive, hand-made files of odd
// lines, odd number spellings and odd tag placements, and many random ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/channel_table.h"
#include "tests/support/files.h"
#include "tests/tools/archive_reader_reference.h"
#include "tools/archive_file.h"
#include "tools/archive_files.h"
#include "tools/archive_reader.h"
#include "tools/archive_replay.h"
#include "tools/sample_archive.h"

namespace tolmo {

namespace {

using std::string_literals::operator""s;

constexpr time_t kDayStart = 1331078400;           // 2012-03-07 00:00:00
constexpr std::size_t kWhole = std::string::npos;  // a stream that gives all its bytes at once
constexpr std::size_t kNoFailure = std::string::npos;

// Hands out its text `piece` bytes per fill; the fill at byte `fail_at` throws, as a disk
// error does in a file stream.
class PieceBuffer : public std::streambuf {
 public:
  PieceBuffer(std::string text, std::size_t piece, std::size_t fail_at)
      : text_(std::move(text)), piece_(piece), fail_at_(fail_at) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (given_ >= fail_at_) throw std::ios_base::failure("read error");
    if (given_ == text_.size()) return traits_type::eof();
    std::size_t next = piece_ == kWhole ? text_.size() : std::min(text_.size(), given_ + piece_);
    if (given_ < fail_at_) next = std::min(next, fail_at_);
    char* bytes = text_.data();
    setg(bytes + given_, bytes + given_, bytes + next);
    given_ = next;
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t fail_at_;
  std::size_t given_ = 0;
};

class PieceStream : public std::istream {
 public:
  PieceStream(std::string text, std::size_t piece, std::size_t fail_at = kNoFailure)
      : std::istream(nullptr), buffer_(std::move(text), piece, fail_at) {
    rdbuf(&buffer_);
  }

 private:
  PieceBuffer buffer_;
};

// Everything a reading shows: per call the count and the record's bytes, then the log, the
// line count, the tallies, the report and the stream's state.
struct Reading {
  std::vector<std::pair<int, std::string>> calls;
  std::string log;
  long lines = 0;
  std::string tallies;
  std::string report;
  std::ios::iostate state = std::ios::goodbit;
};

template <class Tallies>
std::string talliesText(const Tallies& tallies) {
  std::ostringstream text;
  for (const auto* tally :
       {&tallies.empty, &tallies.bad_header, &tallies.tag_without_separator,
        &tallies.data_without_header, &tallies.too_long, &tallies.not_a_number}) {
    text << tally->count << '@' << tally->first_line << ' ';
  }
  text << "skipped " << tallies.skipped();
  return text.str();
}

// Reads every block, and twice more after the end, with records filled with a byte pattern
// first so that every byte written or left shows.
template <class Reader>
Reading readAll(std::istream& lines, Reader& reader) {
  Reading reading;
  std::ostringstream log;
  for (int after_end = 0; after_end < 2;) {
    CTolmoInput record;
    std::memset(&record, 0xA5, sizeof record);
    record.time = {kDayStart, 0};
    const int count = reader.read_input_chunk(lines, record, log);
    reading.calls.emplace_back(count,
                               std::string(reinterpret_cast<const char*>(&record), sizeof record));
    if (count == 0) ++after_end;
  }
  reading.log = log.str();
  reading.lines = reader.linesRead();
  reading.tallies = talliesText(reader.tallies());
  std::ostringstream report;
  reader.reportFile("brk1_2012_03_07", report);
  reading.report = report.str();
  reading.state = lines.rdstate();
  return reading;
}

template <class Reader>
Reading readText(const std::string& text, std::size_t piece, std::size_t fail_at = kNoFailure) {
  PieceStream lines(text, piece, fail_at);
  Reader reader;
  return readAll(lines, reader);
}

// The first difference of two readings, or "" when they are the same.
std::string difference(const Reading& expected, const Reading& actual) {
  std::ostringstream why;
  const std::size_t calls = std::min(expected.calls.size(), actual.calls.size());
  for (std::size_t i = 0; i < calls; ++i) {
    if (expected.calls[i].first != actual.calls[i].first) {
      why << "call " << i << " gives " << actual.calls[i].first << " values, not "
          << expected.calls[i].first;
      return why.str();
    }
    const std::string& want = expected.calls[i].second;
    const std::string& got = actual.calls[i].second;
    if (std::memcmp(want.data(), got.data(), want.size()) != 0) {
      std::size_t byte = 0;
      while (want[byte] == got[byte]) ++byte;
      why << "call " << i << ": the record differs from byte " << byte;
      return why.str();
    }
  }
  if (expected.calls.size() != actual.calls.size()) return "the number of calls differs";
  if (expected.log != actual.log) return "log\n" + actual.log + "instead of\n" + expected.log;
  if (expected.lines != actual.lines) {
    why << "lines read " << actual.lines << " instead of " << expected.lines;
    return why.str();
  }
  if (expected.tallies != actual.tallies) {
    return "tallies " + actual.tallies + " instead of " + expected.tallies;
  }
  if (expected.report != actual.report)
    return "report " + actual.report + "instead of " + expected.report;
  if (expected.state != actual.state) {
    why << "stream state " << actual.state << " instead of " << expected.state;
    return why.str();
  }
  return "";
}

std::string shown(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 300)) {
    if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return text.size() > 300 ? out + "..." : out;
}

// The two readers read `text` alike, whole and in pieces of the given sizes.
void expectSameReading(const std::string& name, const std::string& text,
                       std::initializer_list<std::size_t> pieces = {kWhole, 1, 7}) {
  for (std::size_t piece : pieces) {
    const std::string why = difference(readText<reference::ArchiveReader>(text, piece),
                                       readText<ArchiveReader>(text, piece));
    EXPECT_EQ("", why) << name << ", pieces of " << static_cast<long>(piece) << ": " << shown(text);
  }
}

// A block of all 78 channels in table order, channel i with `value(i)`.
template <class Value>
std::string blockOf(long seconds, Value value) {
  std::string block = std::to_string(seconds) + "\n";
  for (int i = 0; i < kInputChannels; ++i)
    block += std::string(kChannelTags[i]) + ";" + value(i) + "\n";
  return block;
}

std::string sampleText(time_t first, long seconds) {
  std::ostringstream text;
  for (long second = 0; second < seconds; ++second) writeSampleBlock(text, first + second);
  return text.str();
}

// Two hours of the sample archive, read whole, in pieces that cut lines anywhere, and failing
// part-way at several places, inside a line and between lines.
TEST(ArchiveReaderEquivalence, HoursOfTheSampleArchive) {
  const std::string text = sampleText(kDayStart + 3600, 7200);
  expectSameReading("sample archive", text, {kWhole, 1, 3, 1000, 4096, 65536, 300001});
  for (std::size_t fail_at :
       {std::size_t{0}, std::size_t{1}, std::size_t{1573}, text.size() / 2, text.size() - 1}) {
    for (std::size_t piece : {kWhole, std::size_t{5000}}) {
      const std::string why = difference(readText<reference::ArchiveReader>(text, piece, fail_at),
                                         readText<ArchiveReader>(text, piece, fail_at));
      EXPECT_EQ("", why) << "failing at byte " << fail_at << ", pieces of "
                         << static_cast<long>(piece);
    }
  }
}

// Value spellings strtod reads, or does not, in their odd forms; each as the value of a line
// that starts with its tag and of one that holds the tag further in.
TEST(ArchiveReaderEquivalence, OddNumberSpellings) {
  const std::vector<std::string> spellings = {
      "319.12",
      "-319.12",
      "0",
      "-0",
      "0.0",
      "-0.000",
      "0005",
      "5.",
      ".5",
      "-.5",
      "+5",
      "+0.5",
      " 5",
      "\t5",
      "  -5.5",
      "5 ",
      "5\t",
      "5\r",
      "5 \r",
      "5\r\r",
      "5 x",
      "5e",
      "5e+",
      "5e3",
      "5E-3",
      "-2.5e+2 ",
      "1e999",
      "-1e999",
      "1e-400",
      "4.9e-324",
      "2.2250738585072011e-308",
      "1.7976931348623157e308",
      "inf",
      "-inf",
      "INF",
      "Infinity",
      "-infinity",
      "infinit",
      "nan",
      "-nan",
      "NaN",
      "nan()",
      "nan(123)",
      "nan(0x8000000000001)",
      "nan(abc",
      "nan(abc)x",
      "0x1p3",
      "0X1.8P-2",
      "0x",
      "0x.8",
      "-0x10",
      "0x1p",
      "1,5",
      "--5",
      "-",
      ".",
      "",
      " ",
      "\r",
      "1.5abc",
      "5 MPa",
      "5;6",
      "5\0"s,
      "\0 5"s,
      "5\0 "s,
      "1.2.3",
      "1..2",
      "-.",
      "e5",
      "x5",
      "3.14159265358979323846264338327950288",
      "123456789012345678901234567890",
      "1234567890123456789",
      "12345678901234567890",
      "0.1234567890123456789",
      "0.12345678901234567890",
      "000000000000000000001",
      "0.000000000000000000001",
      "9007199254740993",
      "9007199254740995",
      "18014398509481986",
      "4503599627370497.5",
      "1152921504606847104",
      "0.30000000000000004",
      "0.1",
      "0.2",
      "0.7",
      "2.675",
      "1e23",
      "8.98846567431158e307",
      "-9999999999999999999",
      "9999999999999999999.",
      "1.00000000000000011102230246251565404236316680908203125"};
  std::string fast;
  std::string literal;
  std::string both;
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    const std::string tag = kChannelTags[i % kInputChannels];
    if (i % kInputChannels == 0) {
      fast += std::to_string(i) + "\n";
      literal += std::to_string(i) + "\n";
    }
    fast += tag + ";" + spellings[i] + "\n";
    literal += "value of " + tag + ";" + spellings[i] + "\n";
    both += "0\n" + tag + ";" + spellings[i] + "\nthe other " + tag + ";" + spellings[i] + "\n";
  }
  expectSameReading("spellings after the tag", fast);
  expectSameReading("spellings after a tag inside the text", literal);
  expectSameReading("spellings in both kinds of line", both);
}

// Random plain decimals up to 21 digits (past the 19 read with from_chars), the point anywhere,
// either sign, and decimals halfway between two doubles: the same bits as strtod gives.
TEST(ArchiveReaderEquivalence, RandomDecimals) {
  std::mt19937_64 random(20120307);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 21);
  std::string text;
  long block = 0;
  for (int n = 0; n < 30000; ++n) {
    if (n % kInputChannels == 0) text += std::to_string(block++) + "\n";
    std::string number = random() % 2 == 0 ? "-" : "";
    const int digits = length(random);
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) number += '.';
      number += static_cast<char>('0' + digit(random));
    }
    if (n % 5 == 0) {
      // Halfway between two doubles: an odd multiple of half the spacing at 2^52..2^63.
      const int shift = static_cast<int>(random() % 11);
      const std::uint64_t base = (std::uint64_t{1} << 52) + (random() >> 12);
      number = std::to_string(((base << 1) | 1) << shift);  // 2 * base + 1 halves
      if (shift == 0) number = std::to_string(base) + ".5";
    }
    text += std::string(kChannelTags[n % kInputChannels]) + ";" + number + "\n";
  }
  expectSameReading("random decimals", text, {kWhole});
}

// Plain decimals on either side of where the short reading (whole digits up to 2^53, up to 22
// of them after the point) gives way to the general one, and rounding cases within it.
TEST(ArchiveReaderEquivalence, DecimalsAtTheBordersOfTheShortReading) {
  const char* const spellings[] = {
      "9007199254740992",
      "9007199254740993",
      "-9007199254740992",
      "9007199254740991.5",
      "900719925474099.25",
      "0.0000000000000000000001",
      "0.00000000000000000000001",
      "1234567.0000000000000000",
      "1234567.00000000000000000",
      "0.1",
      "0.3",
      "-0.000",
      "-0",
      "2.675",
      "287.345",
      "1152921504606846975",
      "9999999999999999999",
      "0000000000000000001",
  };
  std::string text = "0\n";
  for (std::size_t i = 0; i < sizeof spellings / sizeof *spellings; ++i) {
    text += std::string(kChannelTags[i]) + ";" + spellings[i] + "\n";
  }
  expectSameReading("decimals at the borders", text, {kWhole});
}

// Lines that are neither plain headers nor plain data lines, and tags where they are not
// expected: each case a small archive of its own.
TEST(ArchiveReaderEquivalence, OddLinesAndTags) {
  const std::string full = blockOf(5, [](int i) { return std::to_string(i) + ".25"; });
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a full block", full},
      {"CRLF line ends", "7\r\n11JEC11CT701;1\r\n10JEA20CP001;2.5\r\n8\r\n11JEC11CT701;3\r\n"},
      {"a byte order mark before the first header",
       "\xEF\xBB\xBF"
       "7\n11JEC11CT701;1\n"},
      {"a byte order mark before a first data line",
       "\xEF\xBB\xBF"
       "11JEC11CT701;1\n7\n"},
      {"a byte order mark on a later line",
       "7\n\xEF\xBB\xBF"
       "8\n11JEC11CT701;1\n"},
      {"a byte order mark alone", "\xEF\xBB\xBF"},
      {"the last line without LF", "7\n11JEC11CT701;1"},
      {"a header as the last line without LF", "7\n11JEC11CT701;1\n8"},
      {"a last line of CR", "7\n11JEC11CT701;1\n\r"},
      {"only LF", "\n"},
      {"only CRLF", "\r\n\r\n"},
      {"nothing", ""},
      {"NUL bytes in lines",
       "7\n11JEC11CT701\0;1\n1\0"
       "1JEC11CT702;2\n\0\n10JEA20CP001;\0\n"s},
      {"a NUL byte inside a tag",
       "7\n11JEC1\0"
       "1CT701;1\n"s},
      {"a NUL byte before the tag",
       "7\n\0"
       "11JEC11CT701;1\n"s},
      {"a repeated tag", "7\n11JEC11CT701;1\n11JEC11CT701;2\n11JEC11CT701;3\n"},
      {"two tags in a line",
       "7\n11JEC11CT701 11JEC11CT702;1\n11JEC11CT701 11JEC11CT702;2\n"
       "11JEC11CT701 11JEC11CT702;3\n"},
      {"the later tag first in a line", "7\n11JEC11CT702 11JEC11CT701;1\n11JEC11CT702;2\n"},
      {"a tag as the value", "7\n11JEC11CT702;11JEC11CT701\n11JEC11CT701;5\n"},
      {"a later tag as the value", "7\n11JEC11CT701;11JEC11CT702\n11JEC11CT702;5\n"},
      {"a tag in the value after a number", "7\n10JEA20CP001;5 11JEC11CT701\n"},
      {"a tag at the very end of a value", "7\n12JEC11CT704;x11JEC11CT703\n12JEC11CT704;6\n"},
      {"a tag that starts in the value's first place", "7\n12JEC11CT704;11JEC11CT70311\n"},
      {"a filled tag with a later tag in the value",
       "7\n11JEC11CT701;1\n11JEC11CT701;2 "
       "11JEC11CT702\n"},
      {"a tag after the value's ';'", "7\n10JEA20CP001;1;11JEC11CT701\n"},
      {"a tag glued to another", "7\n11JEC11CT70111JEC11CT702;1\n11JEC11CT70111JEC11CT702;2\n"},
      {"a tag with more after it before ';'", "7\n11JEC11CT7012;1\n11JEC11CT701 ;2\n"},
      {"a tag inside text", "7\nsensor 10JEA20CP001 loop 2;6.25\nx12JEC41CT706;1\n"},
      {"a tag in lower case", "7\n11jec11ct701;1\n"},
      {"a tag cut short", "7\n11JEC11CT70;1\n1JEC11CT701;2\n"},
      {"a tag after ';' only", "7\n;11JEC11CT701\n;5\n"},
      {"a line that is only ';'", "7\n;\n;;\n"},
      {"no channel's tag", "7\n10JEF10EK904_XQ01;5\n10JEA50CP001;6\n"},
      {"a tag without ';'", "7\n11JEC11CT701 5\n11JEC11CT701\n"},
      {"missing channels", blockOf(7, [](int i) { return i % 3 == 0 ? "" : "1"; })},
      {"the channels backwards",
       [] {
         std::string text = "7\n";
         for (int i = kInputChannels - 1; i >= 0; --i)
           text += std::string(kChannelTags[i]) + ";" + std::to_string(i) + "\n";
         return text;
       }()},
      {"blocks with lines out of order and repeated",
       [] {
         std::string text;
         for (int b = 0; b < 5; ++b) {
           text += std::to_string(b) + "\n";
           for (int i = 0; i < kInputChannels; ++i) {
             const int channel = (i * 7 + b) % kInputChannels;
             text += std::string(kChannelTags[channel]) + ";" + std::to_string(b * 100 + i) + "\n";
           }
         }
         return text;
       }()},
      {"headers with blanks and CR", " 7 \r\n11JEC11CT701;1\n\t8\t\n11JEC11CT701;2\n"},
      {"bad headers",
       "7\n11JEC11CT701;1\n-8\n+8\n8.0\n86400\n99999999999999999999\n8 9\nabc\n"
       "0x10\n11JEC11CT702;2\n"},
      {"headers followed by the clock time or other text",
       "36000 10:00:00\n11JEC11CT701;1\n36001\t10:00:01\r\n11JEC11CT701;2\n36002abc\n"
       "36003 \n36004\r x\n86399 x\n86400 x\n 36005\t\n11JEC11CT701;3\n"},
      {"values followed by more fields",
       "7\n11JEC11CT701;15.703;GOOD\n11JEC11CT702; 1 ;\n11JEC11CT703;;5\n12JEC11CT704;x;5\n"
       "12JEC11CT705;5;6;7\n12JEC11CT706;nan(1);0\n10JEA20CP001;0x1p3\t;\n"},
      {"the last second of the day", "86399\n11JEC11CT701;1\n"},
      {"data before the first header", "11JEC11CT701;1\n10JEA20CP001;2\n7\n12JEC11CT704;3\n"},
      {"data without any header", "11JEC11CT701;1\nnone\n10JEA20CP001;2\n"},
      {"headers only", "1\n2\n3\n"},
      {"a header then empty lines", "7\n11JEC11CT701;1\n8\n\n \n\t\r\n"},
      {"empty and blank lines everywhere", "\n\n7\n\n11JEC11CT701;1\n \n8\n\r\n11JEC11CT701;2\n\n"},
      {"a long line", "7\n11JEC11CT701;" + std::string(100000, '1') + "\n" +
                          std::string(300000, 'x') + ";5\n11JEC11CT702;" + std::string(70000, ' ') +
                          "5" + std::string(70000, ' ') + "\n"},
      {"a long line of tags", "7\n" +
                                  [] {
                                    std::string line;
                                    for (int i = kInputChannels - 1; i >= 0; --i)
                                      line += kChannelTags[i];
                                    return line + ";1\n" + line + ";2\n" + line + ";3\n";
                                  }()},
      {"a long value that holds a tag far in",
       "7\n12JEC11CT704;" + std::string(5000, '5') + "11JEC11CT701\n"},
  };
  for (const auto& c : cases) expectSameReading(c.name, c.text, {kWhole, 1, 2, 3, 13, 64});
}

// Lines at and past the longest line kept, whatever pieces the stream gives, a too long last
// line without LF, and a read error inside a too long line.
TEST(ArchiveReaderEquivalence, LinesAtAndPastTheLongestKept) {
  const std::size_t longest = kMaxArchiveLineLength;
  const std::string text = "7\n11JEC11CT701;" + std::string(longest - 13, '1') + "\n" +
                           "11JEC11CT702;" + std::string(longest - 12, '2') + "\n" +
                           std::string(longest, 'x') + "\r\n8\n10JEA20CP001;" +
                           std::string(3 * longest, ' ') + "5\n" + std::string(longest + 1, '9');
  expectSameReading("lines at the border", text,
                    {kWhole, 1, 4096, longest - 1, longest, longest + 1, 300001});
  for (std::size_t fail_at : {longest + 20, 2 * longest + 30, text.size() - 10}) {
    const std::string why = difference(readText<reference::ArchiveReader>(text, 5000, fail_at),
                                       readText<ArchiveReader>(text, 5000, fail_at));
    EXPECT_EQ("", why) << "failing at byte " << fail_at;
  }
}

// Random archives from a few kinds of fragment (tags, separators, numbers, headers, blanks, CR,
// NUL bytes, byte order marks), each read whole and in random pieces.
TEST(ArchiveReaderEquivalence, RandomArchives) {
  const std::vector<std::string> fragments = {"\n",
                                              "\n",
                                              "\n",
                                              "\r",
                                              " ",
                                              "\t",
                                              ";",
                                              ";",
                                              "\0"s,
                                              "\xEF\xBB\xBF",
                                              "0",
                                              "7",
                                              "86399",
                                              "86400",
                                              "-",
                                              ".",
                                              "e",
                                              "x",
                                              "nan",
                                              "inf",
                                              "0x1p",
                                              "1.5",
                                              "319.12",
                                              "-2.25",
                                              "12",
                                              "11JEC11CT701",
                                              "11JEC11CT702",
                                              "10JEA20CP001",
                                              "10JND22CT001",
                                              "12JEC41CT706",
                                              "11JEC11CT70",
                                              "JEC11CT701",
                                              "10JEF10EK904_XQ01",
                                              "abc",
                                              " 10:00:00",
                                              ";GOOD"};
  std::mt19937_64 random(78);
  for (int n = 0; n < 2000; ++n) {
    std::string text;
    const std::size_t pieces = random() % 120;
    for (std::size_t i = 0; i < pieces; ++i) {
      // Mostly well-formed lines, so that blocks do form.
      switch (random() % 4) {
        case 0:
          text += std::to_string(random() % 5) + "\n";
          break;
        case 1:
          text +=
              std::string(kChannelTags[random() % 4]) + ";" + std::to_string(random() % 100) + "\n";
          break;
        default:
          text += fragments[random() % fragments.size()];
      }
    }
    expectSameReading("random archive " + std::to_string(n), text,
                      {kWhole, 1 + static_cast<std::size_t>(random() % 40)});
  }
}

// The seed corpus of the fuzz target.
TEST(ArchiveReaderEquivalence, FuzzCorpus) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ARCHIVE_CORPUS_DIR)) {
    expectSameReading(entry.path().filename().string(), test::readFile(entry.path()));
    ++files;
  }
  EXPECT_LT(0, files);
}

// A stream whose reading fails part-way: the same records before the failure, the same line
// count, a bad stream for both; with the stream asking for exceptions, both throw the read
// error.
TEST(ArchiveReaderEquivalence, ReadErrors) {
  const std::string text = blockOf(1, [](int i) { return std::to_string(i); }) +
                           blockOf(2, [](int i) { return std::to_string(-i); }) + "3\n";
  for (std::size_t fail_at = 0; fail_at <= text.size(); fail_at += 97) {
    for (std::size_t piece : {kWhole, std::size_t{1}, std::size_t{40}}) {
      const std::string why = difference(readText<reference::ArchiveReader>(text, piece, fail_at),
                                         readText<ArchiveReader>(text, piece, fail_at));
      EXPECT_EQ("", why) << "failing at byte " << fail_at << ", pieces of "
                         << static_cast<long>(piece);
    }
  }
  PieceStream reference_lines(text, kWhole, 100);
  PieceStream lines(text, kWhole, 100);
  reference_lines.exceptions(std::ios::badbit);
  lines.exceptions(std::ios::badbit);
  reference::ArchiveReader reference_reader;
  ArchiveReader reader;
  CTolmoInput record{};
  std::ostringstream log;
  EXPECT_THROW(reference_reader.read_input_chunk(reference_lines, record, log),
               std::ios_base::failure);
  EXPECT_THROW(reader.read_input_chunk(lines, record, log), std::ios_base::failure);
  EXPECT_EQ(reference_lines.rdstate(), lines.rdstate());
}

// One reader for several streams: a new stream starts afresh (the reference reads the new
// stream's lines; what the new reader read ahead of the old one is dropped), with or without
// startFile() between them, and a stream that is not good gives nothing.
TEST(ArchiveReaderEquivalence, OneReaderForSeveralStreams) {
  const std::string first = blockOf(1, [](int i) { return std::to_string(i); }) +
                            blockOf(2, [](int) { return "2"; }) +
                            blockOf(3, [](int) { return "3"; });
  const std::string second = "11JEC11CT701;9\n" + blockOf(4, [](int) { return "4"; });
  for (bool start_file : {false, true}) {
    for (std::size_t piece : {kWhole, std::size_t{5}}) {
      reference::ArchiveReader reference_reader;
      ArchiveReader reader;
      PieceStream reference_first(first, piece);
      PieceStream new_first(first, piece);
      std::ostringstream log;
      CTolmoInput expected{};
      CTolmoInput actual{};
      ASSERT_EQ(reference_reader.read_input_chunk(reference_first, expected, log),
                reader.read_input_chunk(new_first, actual, log));
      ASSERT_EQ(0, std::memcmp(&expected, &actual, sizeof expected));
      if (start_file) {
        reference_reader.startFile();
        reader.startFile();
      }
      PieceStream reference_second(second, piece);
      PieceStream new_second(second, piece);
      const std::string why =
          difference(readAll(reference_second, reference_reader), readAll(new_second, reader));
      EXPECT_EQ("", why) << "startFile " << start_file << ", pieces of "
                         << static_cast<long>(piece);
    }
  }
  std::istringstream reference_failed(first);
  std::istringstream failed(first);
  reference_failed.setstate(std::ios::failbit);
  failed.setstate(std::ios::failbit);
  reference::ArchiveReader reference_reader;
  ArchiveReader reader;
  EXPECT_EQ("", difference(readAll(reference_failed, reference_reader), readAll(failed, reader)));
}

// Archive files as strings, handed out in pieces, some failing part-way.
class PieceArchives : public ArchiveOpener {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::size_t> fail_at;
  std::size_t piece = kWhole;

  std::unique_ptr<std::istream> open(const std::string& path, std::string& reason) override {
    const auto file = files.find(path);
    if (file == files.end()) {
      reason = "No such file or directory";
      auto stream = std::make_unique<std::istringstream>();
      stream->setstate(std::ios::failbit);
      return stream;
    }
    const auto failure = fail_at.find(path);
    return std::make_unique<PieceStream>(file->second, piece,
                                         failure == fail_at.end() ? kNoFailure : failure->second);
  }
};

// The file opener the provider had before: a plain std::ifstream.
class PlainFileOpener : public ArchiveOpener {
 public:
  std::unique_ptr<std::istream> open(const std::string& path, std::string& reason) override {
    errno = 0;
    auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
    if (!file->is_open()) reason = errno != 0 ? std::strerror(errno) : "unknown error";
    return file;
  }
};

class KeptRecords : public RecordSender {
 public:
  std::string bytes;
  long sends = 0;
  long failing_send = -1;
  bool write_to_mq(const CTolmoInput& record) override {
    if (sends++ == failing_send) return false;
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return true;
  }
};

struct Replayed {
  bool all_replayed;
  std::string out;
  std::string records;
  long records_sent;
};

template <class Replay>
Replayed replayWith(Replay replay, const std::vector<std::string>& files, ArchiveOpener& opener,
                    long failing_send = -1) {
  KeptRecords sent;
  sent.failing_send = failing_send;
  std::ostringstream out;
  const bool all_replayed = replay(files, opener, sent, out);
  return {all_replayed, out.str(), sent.bytes,
          static_cast<long>(sent.bytes.size() / sizeof(CTolmoInput))};
}

void expectSameReplay(const std::string& name, const std::vector<std::string>& files,
                      ArchiveOpener& reference_opener, ArchiveOpener& opener,
                      long failing_send = -1) {
  const Replayed expected =
      replayWith(reference::replayArchiveFiles, files, reference_opener, failing_send);
  const Replayed actual = replayWith(replayArchiveFiles, files, opener, failing_send);
  EXPECT_EQ(expected.all_replayed, actual.all_replayed) << name;
  EXPECT_EQ(expected.out, actual.out) << name;
  ASSERT_EQ(expected.records_sent, actual.records_sent) << name;
  EXPECT_EQ(0, std::memcmp(expected.records.data(), actual.records.data(), expected.records.size()))
      << name;
}

// Whole replays of several files, some with odd lines, one missing, one failing part-way, and
// a send that fails: the same printed lines and the same records.
TEST(ArchiveReaderEquivalence, ReplaysPrintAndSendTheSame) {
  PieceArchives archives;
  archives.files["a/brk1_2012_03_06"] = sampleText(kDayStart - 86400 + 3590, 20) + "\n86400\n";
  archives.files["a/brk1_2012_03_07"] =
      "\xEF\xBB\xBF" + sampleText(kDayStart, 30) + "x\n11JEC11CT701 1\n" +
      blockOf(3600, [](int i) { return i % 5 == 0 ? "nan" : "1e999"; });
  archives.files["a/brk1_2012_03_08"] = "11JEC11CT701;1\n10JEA20CP001;2\n";
  archives.files["a/brk1_2012_03_09"] = sampleText(kDayStart + 3 * 86400 + 7190, 20);
  archives.files["a/brk1_2012_03_10"] = sampleText(kDayStart + 4 * 86400, 10);
  archives.fail_at["a/brk1_2012_03_09"] = 10000;
  const std::vector<std::string> files = {"a/brk1_2012_03_05", "a/brk1_2012_03_06",
                                          "a/brk1_2012_03_07", "a/brk1_2012_03_08",
                                          "a/brk1_2012_03_09", "a/brk1_2012_03_10"};
  for (std::size_t piece : {kWhole, std::size_t{1}, std::size_t{777}}) {
    archives.piece = piece;
    const std::string name = "pieces of " + std::to_string(static_cast<long>(piece));
    expectSameReplay(name, files, archives, archives);
    expectSameReplay(name + ", send 25 failing", files, archives, archives, 25);
  }
}

// Four hours of the sample archive across midnight, written to disk and replayed by the file
// opener (the reference through a plain std::ifstream, as the provider read files before).
TEST(ArchiveReaderEquivalence, SampleArchiveFilesOnDisk) {
  const std::string folder = test::makeTempDir();
  ASSERT_EQ("", writeSampleArchive(folder, kDayStart + 86400 - 2 * 3600, 4 * 3600));
  std::ostringstream listing;
  const std::vector<std::string> files = GetFileList(folder, listing);
  ASSERT_EQ(2u, files.size());
  PlainFileOpener plain;
  FileArchiveOpener opener;
  expectSameReplay("sample archive on disk", files, plain, opener);
  std::filesystem::remove_all(folder);
}

}  // namespace

}  // namespace tolmo
