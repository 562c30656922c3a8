// The block reading of archive files: one record per block, the header read by the call that
// ends the block before it, and the quirks of the line format.
#include "tools/archive_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

using std::string_literals::operator""s;

// Each record starts with tv_sec at this value and the reader adds the block's seconds, so a block
// headed "5" must come back as kDayStart + 5.
constexpr time_t kDayStart = 1331078400;  // 2012-03-07 00:00:00

// The channels the cases fill, with their tags.
constexpr int kHot701 = hotLegChannel(1, 0);        // "11JEC11CT701"
constexpr int kHot702 = hotLegChannel(1, 1);        // "11JEC11CT702"
constexpr int kHot703 = hotLegChannel(1, 2);        // "11JEC11CT703"
constexpr int kHot704 = hotLegChannel(1, 3);        // "12JEC11CT704"
constexpr int kPressure2 = loopPressureChannel(2);  // "10JEA20CP001"

// The expected value of every channel the case does not list. Values are compared as bits, not
// with ==, because NaN never equals itself and a NaN with another sign or payload must still count
// as a mismatch.
constexpr std::uint64_t kMissingBits = 0x7FF8000000000000;
// What strtod gives for "1e999" (overflow) and, negated, for "-inf"; both are kept as values, not
// treated as missing.
constexpr double kInf = std::numeric_limits<double>::infinity();

// One record the reader should produce: the block's header seconds and only the channels that got
// a value, keyed by channel index.
struct ExpectedRecord {
  long seconds;                  // since the day start
  std::map<int, double> values;  // every other channel is the quiet NaN
};

// One archive file as text with everything reading it must give: the records in order, the full
// log of all reads, and the report printed afterwards. An empty log or report string means nothing
// may be printed.
struct ReaderCase {
  const char* name;
  std::string archive;
  std::vector<ExpectedRecord> records;
  std::string log;     // what reading the whole file prints
  std::string report;  // what the report after the file prints
};

// Copies the double's bytes out with memcpy, so quiet NaN, negative NaN, +0 and -0 each give
// different integers and EXPECT_EQ tells them apart.
std::uint64_t bitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Builds a double from exact bits, the only way to spell a particular NaN such as the missing
// value or the sign-carrying one.
double fromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Reads every block of the case's archive as the file brk1_2012_03_07; checks each record
// against the expected ones, bit for bit, and the log and the report.
void checkReading(const ReaderCase& c) {
  // The archive string may hold NUL bytes (the cases build it with ""s), so it goes in as a
  // std::string and not as a C string.
  std::istringstream lines(c.archive);
  std::ostringstream log;
  // A fresh reader per case, so no block header or tally carries over from an earlier case.
  ArchiveReader reader;
  // Reads until the reader returns 0. A file with N records takes N + 1 calls, because each block
  // is only ended when the next header or the end of the file is seen.
  for (std::size_t i = 0;; ++i) {
    // Reset before every call, since the reader adds to tv_sec rather than setting it. Reusing a
    // record would add the seconds again, for example 5 + 6 = 11 for the second block of the first
    // case.
    CTolmoInput record{};
    record.time = {kDayStart, 0};
    const int count = reader.read_input_chunk(lines, record, log);
    // The end of the file: the number of records seen must match the case exactly. Extra records
    // are caught below instead.
    if (count == 0) {
      EXPECT_EQ(c.records.size(), i) << c.name << ": records";
      break;
    }
    // Any call that returns a record must report all 78 values set, even when most of them are
    // NaN.
    EXPECT_EQ(78, count) << c.name;
    // Stops at the first surplus record and names its seconds, so that one extra record does not
    // index past the expected list.
    if (i >= c.records.size()) {
      ADD_FAILURE() << c.name << ": unexpected record " << i << " at "
                    << record.time.tv_sec - kDayStart;
      break;
    }
    const ExpectedRecord& expected = c.records[i];
    EXPECT_EQ(kDayStart + expected.seconds, record.time.tv_sec) << c.name << " record " << i;
    for (int channel = 0; channel < kInputChannels; ++channel) {
      const auto value = expected.values.find(channel);
      // A listed channel must hold its listed value; every other channel must hold exactly the
      // quiet NaN, not merely some NaN.
      const double wanted = value == expected.values.end() ? fromBits(kMissingBits) : value->second;
      EXPECT_EQ(bitsOf(wanted), bitsOf(record.values[channel]))
          << c.name << " record " << i << " channel " << channel << ": " << record.values[channel];
    }
  }
  // Checked only after the last call, because the "is NaN" lines are printed once, at the end of
  // the file, and only for the last block.
  EXPECT_EQ(c.log, log.str()) << c.name;
  std::ostringstream report;
  // The same name that the expected report strings begin with, so the text is compared whole,
  // prefix included.
  reader.reportFile("brk1_2012_03_07", report);
  EXPECT_EQ(c.report, report.str()) << c.name;
}

// The "is NaN" lines of the end of a file for every channel except those listed.
std::string missingLines(std::initializer_list<const char*> present) {
  // All 78 tags in channel-index order (index 48 is "10JEA10CP001"), the order in which the reader
  // prints the missing channels.
  static const char* const kTags[] = {
      "11JEC11CT701", "11JEC11CT702", "11JEC11CT703", "12JEC11CT704", "12JEC11CT705",
      "12JEC11CT706", "11JEC21CT701", "11JEC21CT702", "11JEC21CT703", "12JEC21CT704",
      "12JEC21CT705", "12JEC21CT706", "11JEC31CT701", "11JEC31CT702", "11JEC31CT703",
      "12JEC31CT704", "12JEC31CT705", "12JEC31CT706", "11JEC41CT701", "11JEC41CT702",
      "11JEC41CT703", "12JEC41CT704", "12JEC41CT705", "12JEC41CT706", "11JEC13CT701",
      "11JEC13CT702", "11JEC13CT703", "12JEC13CT704", "12JEC13CT705", "12JEC13CT706",
      "11JEC23CT701", "11JEC23CT702", "11JEC23CT703", "12JEC23CT704", "12JEC23CT705",
      "12JEC23CT706", "11JEC33CT701", "11JEC33CT702", "11JEC33CT703", "12JEC33CT704",
      "12JEC33CT705", "12JEC33CT706", "11JEC43CT701", "11JEC43CT702", "11JEC43CT703",
      "12JEC43CT704", "12JEC43CT705", "12JEC43CT706", "10JEA10CP001", "10JEA20CP001",
      "10JEA30CP001", "10JEA40CP001", "10LAB30CT002", "10LAB40CT002", "10LAB50CT002",
      "10LAB60CT002", "10LAB30CT003", "10LAB40CT003", "10LAB50CT003", "10LAB60CT003",
      "10JEF10CT026", "10JEF10CT027", "10JEF10CT015", "10JEF10CT016", "10KBA10CT005",
      "10KBA20CT005", "10KBA30CT005", "10KBA40CT005", "10JEF10CT010", "10JEF10CT011",
      "10JNB10CT003", "10JNB20CT003", "10JNB30CT003", "10JNB40CT003", "10JND11CT001",
      "10JND12CT001", "10JND21CT001", "10JND22CT001"};
  std::string lines;
  for (const char* tag : kTags) {
    bool found = false;
    for (const char* p : present) found = found || std::strcmp(p, tag) == 0;
    // Adds one line for each tag that is not listed, keeping the table's order. A tag listed but
    // absent from the table adds nothing.
    if (!found) lines += std::string(tag) + " is NaN\n";
  }
  return lines;
}

// Well-formed archives and the quirks of the line format, then archives with lines that are
// neither headers nor data, and values that are no numbers. Line numbers count from 1.
TEST(ArchiveReader, RecordsAndReportOfEachArchive) {
  // These name the channels the last block of a file fills; every other channel of that block gets
  // an "is NaN" line.
  const std::string end_without_701 = missingLines({"11JEC11CT701"});
  const std::string end_without_701_702 = missingLines({"11JEC11CT701", "11JEC11CT702"});
  const std::string end_without_701_pressure = missingLines({"11JEC11CT701", "10JEA20CP001"});
  const std::string end_without_701_702_pressure =
      missingLines({"11JEC11CT701", "11JEC11CT702", "10JEA20CP001"});
  // The seven channels whose fields hold no number count as present: they get no "is NaN" line
  // even though they are sent as NaN, so the log names only channels with no line at all.
  const std::string end_without_values_not_numbers =
      missingLines({"10JEF10CT010", "10JEF10CT011", "11JEC11CT701", "11JEC11CT702", "11JEC11CT703",
                    "12JEC11CT704", "12JEC11CT706", "10JEA20CP001"});
  // Every report line starts with this, whether it tells of skipped lines or of values that are
  // not numbers.
  const std::string report = "Archive file brk1_2012_03_07: ";
  // What strtod reads from "-nan": the sign bit set, so its bits differ from the missing value and
  // the check proves that the sign is kept.
  const double negative_nan = fromBits(0xFFF8000000000000);  // "-nan": the sign is kept
  // A case whose file ends right after a header, or that gives no record at all, expects an empty
  // log, since no last block is left to name channels for. In the long-line case the first data
  // line is 13 + 65524 = 65537 bytes and is skipped, while "10JEA20CP001;7" plus 65522 blanks is
  // exactly 65536 bytes and is read. The 100000 ';' bytes at the end, with no LF after them, are
  // still counted as one too-long line.
  const ReaderCase cases[] = {
      // Well-formed archives.
      {"header read by the call that ends the block before",
       "5\n11JEC11CT701;1.5\n6\n11JEC11CT701;2.5\n",
       {{5, {{kHot701, 1.5}}}, {6, {{kHot701, 2.5}}}},
       end_without_701,
       ""},
      {"data lines before the first header join the first block",
       "11JEC11CT701;1\n7\n10JEA20CP001;2\n",
       {{7, {{kHot701, 1}, {kPressure2, 2}}}},
       end_without_701_pressure,
       ""},
      {"headers trimmed of blanks, CR and the byte order mark that starts the file",
       "\xEF\xBB\xBF 007\t\r\n11JEC11CT701;1\r\n\t86399 \r\n11JEC11CT701;2\r\n",
       {{7, {{kHot701, 1}}}, {86399, {{kHot701, 2}}}},
       end_without_701,
       ""},
      {"values as strtod reads them, the tag anywhere before the first ';'",
       "0\nchannel 10JEA20CP001 pressure; -1.5e2 \r\n11JEC11CT701;0x1p3\n11JEC11CT702;1e999\n"
       "11JEC11CT703;-inf\n12JEC11CT704;\t+2.5\n12JEC11CT705;-nan\n",
       {{0,
         {{kPressure2, -150},
          {kHot701, 8},
          {kHot702, kInf},
          {kHot703, -kInf},
          {kHot704, 2.5},
          {hotLegChannel(1, 4), negative_nan}}}},
       missingLines({"10JEA20CP001", "11JEC11CT701", "11JEC11CT702", "11JEC11CT703", "12JEC11CT704",
                     "12JEC11CT705"}),
       ""},
      {"a repeated tag goes to the next unfilled channel that the line contains",
       "0\n11JEC11CT701 11JEC11CT702;1\n11JEC11CT701 11JEC11CT702;2\n"
       "11JEC11CT701 11JEC11CT702;3\n10JEA20CP001;4\n10JEA20CP001;5\n",
       {{0, {{kHot701, 1}, {kHot702, 2}, {kPressure2, 4}}}},
       end_without_701_702_pressure,
       ""},
      {"a tag in the value, earlier in the table than the tag the line starts with, takes the "
       "value",
       "0\n10JEA20CP001;x 11JEC11CT701\n10JEA20CP001;4\n",
       {{0, {{kPressure2, 4}}}},
       end_without_701_pressure,
       report + "1 value is not a number, sent as NaN (first line 2)\n"},
      {"a line that starts with a filled tag fills the unfilled tag it holds further on",
       "0\n11JEC11CT701;1\n11JEC11CT701;2 11JEC11CT702\n",
       {{0, {{kHot701, 1}}}},
       end_without_701_702,
       report + "1 value is not a number, sent as NaN (first line 3)\n"},
      {"a tag with more text after it before the ';'",
       "0\n11JEC11CT7012;5\n",
       {{0, {{kHot701, 5}}}},
       end_without_701,
       ""},
      {"a line with no channel's tag changes nothing",
       "0\n10JEF10EK904_XQ01;5\n10JEA50CP001;6\n11JEC11CT701;7\n",
       {{0, {{kHot701, 7}}}},
       end_without_701,
       ""},
      {"a header may go on after a blank: the clock time, a note, even a tag",
       "\xEF\xBB\xBF" "36000 10:00:00\n11JEC11CT701;1\n36001\t10:00:01 UTC\r\n11JEC11CT701;2\n"
       " \t36002 \r\n11JEC11CT701;3\n36003 10JEA20CP001\n11JEC11CT701;4\n",
       {{36000, {{kHot701, 1}}}, {36001, {{kHot701, 2}}}, {36002, {{kHot701, 3}}},
        {36003, {{kHot701, 4}}}},
       end_without_701,
       ""},
      {"the value is the field up to the next ';', and the tag may stand in any field",
       "0\n11JEC11CT701;15.703;GOOD\n11JEC11CT702; -2.5 ;BAD;x\n11JEC11CT703;1e999;\n"
       "12JEC11CT704;0x1p3;Q\nreading;7.5;10JEA20CP001\n",
       {{0,
         {{kHot701, 15.703},
          {kHot702, -2.5},
          {kHot703, kInf},
          {kHot704, 8},
          {kPressure2, 7.5}}}},
       missingLines({"11JEC11CT701", "11JEC11CT702", "11JEC11CT703", "12JEC11CT704",
                     "10JEA20CP001"}),
       ""},
      {"a header with nothing after it at the end of the file gives no record",
       "1\n11JEC11CT701;1\n2\n",
       {{1, {{kHot701, 1}}}},
       "",
       ""},
      {"an empty file gives no record", "", {}, "", ""},
      // Fields that hold no number.
      {"a field that holds no number is the quiet NaN, like a missing line",
       "0\n10JEF10CT010;\n10JEF10CT011; \r\n11JEC11CT701;--5\n11JEC11CT702;1.5abc\n"
       "11JEC11CT703;5 MPa\n12JEC11CT704;;7\n12JEC11CT706;5\0\n10JEA20CP001;7.5\n"s,
       {{0, {{kPressure2, 7.5}}}},
       end_without_values_not_numbers,
       report + "7 values are not numbers, sent as NaN (first line 2)\n"},
      {"a field that holds no number stays NaN when more fields follow",
       "0\n11JEC11CT701;5 x;GOOD\n11JEC11CT702;;GOOD\n11JEC11CT703;GOOD;15\n10JEA20CP001;2\n",
       {{0, {{kPressure2, 2}}}},
       missingLines({"11JEC11CT701", "11JEC11CT702", "11JEC11CT703", "10JEA20CP001"}),
       report + "3 values are not numbers, sent as NaN (first line 2)\n"},
      // Lines that are neither headers nor data lines.
      {"empty lines, and lines of blanks, CR or NUL bytes, are skipped",
       "9\n11JEC11CT701;1\n\n10JEA20CP001;2\n \t\r\n\0\0\n10\n11JEC11CT701;3\n\n"s,
       {{9, {{kHot701, 1}, {kPressure2, 2}}}, {10, {{kHot701, 3}}}},
       end_without_701,
       report + "skipped 4 lines: empty 4 (first line 3)\n"},
      {"bad headers are skipped, their data lines join the block before",
       "100\n11JEC11CT701;1\nabc\n10JEA20CP001;2\n3.6e4\n--5\n-5\n+5\n86400\n"
       "99999999999999999999999\n1,2\n11JEC11CT702;3\n101\n11JEC11CT701;4\n",
       {{100, {{kHot701, 1}, {kPressure2, 2}, {kHot702, 3}}}, {101, {{kHot701, 4}}}},
       end_without_701,
       report + "skipped 8 lines: bad header 8 (first line 3)\n"},
      {"digits followed directly by another character, or out of range, make no header",
       "100\n11JEC11CT701;1\n36000abc\n36000:00\n36000\r10:00\n86400 10:00:00\n-5 x\n"
       "3.6e4 x\n+5 x\n99999999999 x\n11JEC11CT702;3\n",
       {{100, {{kHot701, 1}, {kHot702, 3}}}},
       end_without_701_702,
       report + "skipped 8 lines: bad header 8 (first line 3)\n"},
      {"a byte order mark counts only at the start of the file",
       "5\n11JEC11CT701;1\n\xEF\xBB\xBF"
       "6\n11JEC11CT701;2\n",
       {{5, {{kHot701, 1}}}},
       end_without_701,
       report + "skipped 1 line: bad header 1 (first line 3)\n"},
      {"a line with a channel's tag but no ';' is skipped",
       "0\n11JEC11CT701 5\n11JEC11CT701;6\n",
       {{0, {{kHot701, 6}}}},
       end_without_701,
       report + "skipped 1 line: tag without ';' 1 (first line 2)\n"},
      {"a line longer than 65,536 bytes before its LF is skipped; one of 65,536 is read",
       "5\n11JEC11CT701;" + std::string(65536 - 13 + 1, '1') + "\n10JEA20CP001;7" +
           std::string(65536 - 14, ' ') + "\n" + std::string(70000, 'x') + "\r\n6 " +
           std::string(65537 - 2, 'x') + "\n11JEC11CT701;2\n" + std::string(100000, ';'),
       {{5, {{kHot701, 2}, {kPressure2, 7}}}},
       end_without_701_pressure,
       report + "skipped 4 lines: too long 4 (first line 2)\n"},
      {"a header followed only by skipped lines gives no record",
       "5\n11JEC11CT701;1\n6\n\n\n",
       {{5, {{kHot701, 1}}}},
       "",
       report + "skipped 2 lines: empty 2 (first line 4)\n"},
      {"data lines of a file without any header give no record",
       "11JEC11CT701;1\nnone\n10JEA20CP001;2\n",
       {},
       "",
       report + "skipped 3 lines: bad header 1 (first line 2), data without a header 2 (first line "
                "1)\n"},
      {"every kind in one file, each with its count and first line",
       "x\n\n11JEC11CT701 1\n7\n11JEC11CT701;1\n11JEC11CT702;?\nabc\n\n",
       {{7, {{kHot701, 1}}}},
       end_without_701_702,
       report +
           "skipped 5 lines: empty 2 (first line 2), bad header 2 (first line 1), tag without "
           "';' 1 (first line 3)\n" +
           report + "1 value is not a number, sent as NaN (first line 6)\n"},
  };
  // Each case runs through its own streams and reader, and every failure message carries the
  // case's name, so one broken case does not hide the others.
  for (const auto& c : cases) checkReading(c);
}

}  // namespace

}  // namespace tolmo
