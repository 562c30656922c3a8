// The block reading of archive files: one record per block, the header read by the call that
// ends the block before it, and the quirks of the line format.
#include "tools/archive_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

constexpr time_t kDayStart = 1331078400;  // 2012-03-07 00:00:00

// The channels the cases fill, with their tags.
constexpr int kHot701 = hotLegChannel(1, 0);        // "11JEC11CT701"
constexpr int kHot702 = hotLegChannel(1, 1);        // "11JEC11CT702"
constexpr int kHot706 = hotLegChannel(1, 5);        // "12JEC11CT706"
constexpr int kPressure2 = loopPressureChannel(2);  // "10JEA20CP001"
constexpr int kBoron22 = boronLineChannel(4);       // "10JND22CT001"

struct ExpectedRecord {
  long seconds;                  // since the day start
  std::map<int, double> values;  // every other channel is NaN
};

struct ReaderCase {
  const char* name;
  const char* archive;
  std::vector<ExpectedRecord> records;
  const char* log;  // what reading the whole file prints
};

std::uint64_t bitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Reads every block of `archive`; checks each record against `expected` and returns the log.
std::string readAll(const ReaderCase& c) {
  std::istringstream lines(c.archive);
  std::ostringstream log;
  ArchiveReader reader;
  for (std::size_t i = 0;; ++i) {
    CTolmoInput record{};
    record.time = {kDayStart, 0};
    const int count = reader.read_input_chunk(lines, record, log);
    if (count == 0) {
      EXPECT_EQ(c.records.size(), i) << c.name << ": records";
      return log.str();
    }
    EXPECT_EQ(78, count) << c.name;
    if (i >= c.records.size()) {
      ADD_FAILURE() << c.name << ": unexpected record " << i;
      return log.str();
    }
    const ExpectedRecord& expected = c.records[i];
    EXPECT_EQ(kDayStart + expected.seconds, record.time.tv_sec) << c.name << " record " << i;
    for (int channel = 0; channel < kInputChannels; ++channel) {
      const auto value = expected.values.find(channel);
      if (value == expected.values.end()) {
        EXPECT_EQ(0x7FF8000000000000u, bitsOf(record.values[channel]))
            << c.name << " record " << i << " channel " << channel;
      } else {
        EXPECT_EQ(value->second, record.values[channel])
            << c.name << " record " << i << " channel " << channel;
      }
    }
  }
}

// The "is NaN" lines of the end of a file for every channel except those listed.
std::string missingLines(std::initializer_list<const char*> present) {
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
    if (!found) lines += std::string(tag) + " is NaN\n";
  }
  return lines;
}

TEST(ArchiveReader, BlockConsequencesOfTheLineFormat) {
  const std::string end_without_701 = missingLines({"11JEC11CT701"});
  const std::string end_without_701_pressure = missingLines({"11JEC11CT701", "10JEA20CP001"});
  const std::string end_without_701_702_pressure =
      missingLines({"11JEC11CT701", "11JEC11CT702", "10JEA20CP001"});
  const std::string end_without_701_706_pressure_boron =
      missingLines({"11JEC11CT701", "12JEC11CT706", "10JEA20CP001", "10JND22CT001"});
  const ReaderCase cases[] = {
      {"header read by the call that ends the block before",
       "5\n11JEC11CT701;1.5\n6\n11JEC11CT701;2.5\n",
       {{5, {{kHot701, 1.5}}}, {6, {{kHot701, 2.5}}}},
       end_without_701.c_str()},
      {"data lines before the first header join the first block",
       "11JEC11CT701;1\n7\n10JEA20CP001;2\n",
       {{7, {{kHot701, 1}, {kPressure2, 2}}}},
       end_without_701_pressure.c_str()},
      {"an empty line is a header of 0 seconds",
       "9\n11JEC11CT701;1\n\n11JEC11CT701;2\n",
       {{9, {{kHot701, 1}}}, {0, {{kHot701, 2}}}},
       end_without_701.c_str()},
      {"the header's leading integer, after blanks and with its sign",
       "3600 s\n11JEC11CT701;1\n  -5\n11JEC11CT701;2\nnone\n11JEC11CT701;3\n",
       {{3600, {{kHot701, 1}}}, {-5, {{kHot701, 2}}}, {0, {{kHot701, 3}}}},
       end_without_701.c_str()},
      {"a repeated tag goes to the next unfilled channel that the line contains",
       "0\n11JEC11CT701 11JEC11CT702;1\n11JEC11CT701 11JEC11CT702;2\n"
       "11JEC11CT701 11JEC11CT702;3\n10JEA20CP001;4\n10JEA20CP001;5\n",
       {{0, {{kHot701, 1}, {kHot702, 2}, {kPressure2, 4}}}},
       end_without_701_702_pressure.c_str()},
      {"the tag may stand anywhere, the value follows the first ';'",
       "0\nchannel 10JEA20CP001 pressure; -1.5e2 MPa\nx;11JEC11CT701;3\n12JEC11CT706;;7\n"
       "10JND22CT001;\n",
       {{0, {{kPressure2, -150}, {kHot701, 11}, {kHot706, 0}, {kBoron22, 0}}}},
       end_without_701_706_pressure_boron.c_str()},
      {"a line with no channel's tag changes nothing",
       "0\n10JEF10EK904_XQ01;5\n10JEA50CP001;6\n11JEC11CT701;7\n",
       {{0, {{kHot701, 7}}}},
       end_without_701.c_str()},
      {"a header with nothing after it at the end of the file gives no record",
       "1\n11JEC11CT701;1\n2\n",
       {{1, {{kHot701, 1}}}},
       ""},
      {"an empty file gives no record", "", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.log, readAll(c)) << c.name;
}

}  // namespace

}  // namespace tolmo
