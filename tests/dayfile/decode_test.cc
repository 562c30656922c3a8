// Decoding of day-data files: the date head, the fields of a block, a restart's second series,
// damaged files (cut short, impossible counts, values out of range) giving one error with its
// byte offset while the blocks before the fault are kept whole, and files that are no day-data
// files at all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "tests/dayfile/sample_files.h"
#include "tests/support/bytes.h"
#include "tests/support/day_file_bytes.h"
#include "tools/dayfile/day_file.h"

namespace {

using dayfile::Decoded;
using dayfile::decodeDayFile;
using dayfile_test::twoBlocks;
using tolmo::test::cut;
using tolmo::test::DayFileBytes;
using tolmo::test::patched;

using tolmo::test::fromHex;

// Written out byte by byte: 12.5 is 0x4029000000000000, -30 is 0xffffffe2, 3600 is 0x0e10.
TEST(DayFileDecode, ReadsEveryFieldLittleEndian) {
  const std::string bytes = fromHex(
      "31 35 2e 30 33 2e 32 30 32 34 "                      // "15.03.2024"
      "01 00 00 00 03 00 00 00 02 00 00 00 "                // pulsation task 3, two values
      "01 00 00 00 "                                        // one point:
      "00 00 00 00 e2 ff ff ff "                            // kind 0, second -30,
      "00 00 00 00 00 00 29 40 00 00 00 00 00 00 f0 bf "    // 12.5, -1.0
      "01 00 00 00 "                                        // one record:
      "10 0e 00 00 "                                        // second 3600,
      "00 00 00 00 00 00 f8 3f 00 00 00 00 00 00 00 80 ");  // 1.5, -0.0
  const Decoded decoded = decodeDayFile(bytes);
  ASSERT_FALSE(decoded.error) << decoded.error->message();
  EXPECT_EQ(decoded.file.date, "15.03.2024");
  ASSERT_EQ(decoded.file.blocks.size(), 1u);
  const dayfile::Block& block = decoded.file.blocks[0];
  EXPECT_EQ(block.offset, 10u);
  EXPECT_EQ(block.kind, 1);
  EXPECT_EQ(block.number, 3);
  EXPECT_EQ(block.value_count, 2);
  const auto& points = std::get<std::vector<dayfile::PulsePoint>>(block.result);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].kind, 0);
  EXPECT_EQ(points[0].second, -30);
  EXPECT_EQ(points[0].value1, 12.5);
  EXPECT_EQ(points[0].value2, -1.0);
  EXPECT_EQ(block.record_seconds, std::vector<int32_t>{3600});
  ASSERT_EQ(block.record_values.size(), 2u);
  EXPECT_EQ(block.record_values[0], 1.5);
  EXPECT_TRUE(std::signbit(block.record_values[1]));  // -0.0 keeps its sign
}

struct HeadCase {
  const char* name;
  std::string bytes;
  size_t blocks;
};

// Every day-data file opens with "DD.MM.YYYY"; blocks follow it directly.
TEST(DayFileDecode, ReadsTheDateHeadThenTheBlocks) {
  const std::string block = DayFileBytes().header(2, 1, 2).i32(0).u32(0).str();
  const HeadCase cases[] = {
      {"head only", "07.11.2023", 0},
      {"head and block", "07.11.2023" + block, 1},
  };
  for (const HeadCase& c : cases) {
    const Decoded decoded = decodeDayFile(c.bytes);
    EXPECT_FALSE(decoded.error) << c.name;
    EXPECT_EQ(decoded.file.date, "07.11.2023") << c.name;
    EXPECT_EQ(decoded.file.blocks.size(), c.blocks) << c.name;
  }
}

// Without the pulsation module a restart on the same day appends the stratification blocks
// again behind the first series; both series are read, in file order.
TEST(DayFileDecode, ReadsTheSecondSeriesOfARestart) {
  DayFileBytes bytes;
  bytes.text("07.03.2012");
  for (int second : {60, 7200}) {
    bytes.header(2, 7, 2).i32(0).u32(1).record(second, 1.0, 0.0);
    bytes.header(2, 8, 2).i32(0).u32(0);
  }
  const Decoded decoded = decodeDayFile(bytes.str());
  ASSERT_FALSE(decoded.error) << decoded.error->message();
  ASSERT_EQ(decoded.file.blocks.size(), 4u);
  EXPECT_EQ(decoded.file.blocks[2].number, 7);
  EXPECT_EQ(decoded.file.blocks[2].offset, 70u);  // 10 of the head, 40 + 20 of the first series
  EXPECT_EQ(decoded.file.blocks[2].record_seconds, std::vector<int32_t>{7200});
}

struct DamageCase {
  const char* name;
  std::string bytes;
  size_t blocks_kept;
  const char* message;
};

std::vector<DamageCase> damageCases() {
  const std::string file = twoBlocks();  // offsets in sample_files.cc
  // MCP load task 1 without values: at 10 the header, residual count at 22, residual 1 at 26
  // (second, pair count at 30, two pairs of 12 bytes), residual 2 at 58 (second, pair count at
  // 62), record count at 66, end at 70.
  DayFileBytes mcp_bytes;
  mcp_bytes.text("01.02.2024");
  mcp_bytes.header(3, 1, 0).i32(2);
  mcp_bytes.i32(100).i32(2).i32(0).f64(1.0).i32(1).f64(2.0);
  mcp_bytes.i32(200).i32(0).u32(0);
  const std::string mcp = mcp_bytes.str();
  return {
      {"empty file: the engine starts every day-data file with its date", "", 0,
       "byte 0: expected the date head DD.MM.YYYY, found an empty file"},
      {"cut in the date head", cut(file, 6), 0,
       "byte 0: expected 10 bytes of the date head DD.MM.YYYY, found only 6 bytes before the end "
       "of the file"},
      {"date head with slashes", "15/03/2024" + file.substr(10), 0,
       "byte 0: expected the date head DD.MM.YYYY, found \"15/03/2024\""},
      {"date head with month 13", "15.13.2024" + file.substr(10), 0,
       "byte 0: expected the date head DD.MM.YYYY, found \"15.13.2024\""},
      {"cut in the kind of a block header", cut(file, 76), 1,
       "byte 74: expected 4 bytes of the task kind of block 2, found only 2 bytes before the "
       "end of the file"},
      {"cut in the task number", cut(file, 79), 1,
       "byte 78: expected 4 bytes of the task number of block 2 (stratification), found only 1 "
       "byte before the end of the file"},
      {"cut after the task number", cut(file, 82), 1,
       "byte 82: expected 4 bytes of the value count of block 2 (stratification task 7), found "
       "the end of the file"},
      {"cut in the residuals", cut(file, 100), 1,
       "byte 86: expected the residual count of block 2 (stratification task 7): residuals of 28 "
       "bytes, at most 0 in the 10 bytes left, found 1"},
      {"cut in the points", cut(file, 40), 0,
       "byte 22: expected the point count of block 1 (pulsation task 5): points of 24 bytes, at "
       "most 0 in the 14 bytes left, found 1"},
      {"cut in the record count", cut(file, 120), 1,
       "byte 118: expected 4 bytes of the record count of block 2 (stratification task 7), found "
       "only 2 bytes before the end of the file"},
      {"cut in the second record", cut(file, 150), 1,
       "byte 118: expected the record count of block 2 (stratification task 7): records of 20 "
       "bytes, at most 1 in the 28 bytes left, found 2"},
      {"cut inside an MCP residual", cut(mcp, 60), 0,
       "byte 58: expected 4 bytes of the second of residual 2 of block 1 (MCP load task 1), "
       "found only 2 bytes before the end of the file"},
      {"cut in the pairs of an MCP residual", cut(mcp, 50), 0,
       "byte 30: expected the pair count of residual 1 of block 1 (MCP load task 1): pairs of 12 "
       "bytes, at most 1 in the 16 bytes left, found 2"},
      {"unknown task kind", patched(file, 74, 4), 1,
       "byte 74: expected the task kind of block 2: 1, 2, 3 or 5, found 4"},
      {"task kind 0", patched(file, 10, 0), 0,
       "byte 10: expected the task kind of block 1: 1, 2, 3 or 5, found 0"},
      {"value count above the bound", patched(file, 82, 1000), 1,
       "byte 82: expected the value count of block 2 (stratification task 7): from 0 to 64, "
       "found 1000"},
      {"negative value count", patched(file, 18, 0xffffffff), 0,
       "byte 18: expected the value count of block 1 (pulsation task 5): from 0 to 64, found -1"},
      {"record count far beyond the file", patched(file, 118, 0xffffffff), 1,
       "byte 118: expected the record count of block 2 (stratification task 7): records of 20 "
       "bytes, at most 2 in the 40 bytes left, found 4294967295"},
      {"negative residual count", patched(file, 86, 0x80000000), 1,
       "byte 86: expected the residual count of block 2 (stratification task 7): residuals of 28 "
       "bytes, at most 2 in the 72 bytes left, found -2147483648"},
      {"point kind out of range", patched(file, 26, 7), 0,
       "byte 26: expected the kind of point 1 of block 1 (pulsation task 5): -1, 0 or 1, found 7"},
      {"point second past the day", patched(file, 30, 86400), 0,
       "byte 30: expected the second of point 1 of block 1 (pulsation task 5): at most 86399, "
       "found 86400"},
      {"negative record second", patched(file, 122, 0xffffffff), 1,
       "byte 122: expected the second of record 1 of block 2 (stratification task 7): from 0 to "
       "86399, found -1"},
      {"residual second past the day", patched(file, 90, 90000), 1,
       "byte 90: expected the second of residual 1 of block 2 (stratification task 7): from 0 to "
       "86399, found 90000"},
  };
}

TEST(DayFileCorruption, NamesTheOffsetAndKeepsOnlyTheWholeBlocksBefore) {
  for (const DamageCase& c : damageCases()) {
    const Decoded decoded = decodeDayFile(c.bytes);
    ASSERT_TRUE(decoded.error) << c.name;
    EXPECT_EQ(decoded.error->message(), c.message) << c.name;
    ASSERT_EQ(decoded.file.blocks.size(), c.blocks_kept) << c.name;
    if (c.blocks_kept == 1) {  // the pulsation block, whole
      const dayfile::Block& kept = decoded.file.blocks[0];
      EXPECT_EQ(kept.number, 5) << c.name;
      EXPECT_EQ(std::get<std::vector<dayfile::PulsePoint>>(kept.result).size(), 1u) << c.name;
      EXPECT_EQ(kept.record_seconds, std::vector<int32_t>{100}) << c.name;
    }
  }
}

// The engine writes the date head before anything else, so a file whose first byte is no digit
// is not a day-data file: nothing of it is decoded and the fault says so, quoting up to ten bytes.
// A first digit keeps the damage messages of a bad head (above).
TEST(DayFileCorruption, AFileThatDoesNotOpenWithADigitIsNotADayFile) {
  const struct {
    const char* name;
    std::string bytes;
    const char* found;
  } cases[] = {
      {"a block without date head", DayFileBytes().header(2, 1, 2).i32(0).u32(0).str(),
       "\"\\x02\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x02\\x00\""},
      {"a day report", "Отчет по задачам термопульсации",  // UTF-8: two bytes a letter
       "\"\\xd0\\x9e\\xd1\\x82\\xd1\\x87\\xd0\\xb5\\xd1\\x82\""},
      {"settings", "<Settings>\n  <Common>", "\"<Settings>\""},
      {"three letters", "abc", "\"abc\""},
      {"a blank before the date", " 07.03.2012", "\" 07.03.201\""},
  };
  for (const auto& c : cases) {
    const Decoded decoded = decodeDayFile(c.bytes);
    ASSERT_TRUE(decoded.error) << c.name;
    EXPECT_TRUE(decoded.error->not_a_day_file) << c.name;
    EXPECT_EQ(
        decoded.error->message(),
        std::string("not a day-data file: byte 0: expected the date head DD.MM.YYYY, found ") +
            c.found)
        << c.name;
    EXPECT_FALSE(decoded.file.date) << c.name;
    EXPECT_TRUE(decoded.file.blocks.empty()) << c.name;
  }
}

// The undamaged base and a cut exactly between two blocks are whole files.
TEST(DayFileCorruption, CutBetweenBlocksIsAWholeShorterFile) {
  const Decoded whole = decodeDayFile(twoBlocks());
  EXPECT_FALSE(whole.error);
  EXPECT_EQ(whole.file.blocks.size(), 2u);
  const Decoded shorter = decodeDayFile(cut(twoBlocks(), 74));
  EXPECT_FALSE(shorter.error);
  EXPECT_EQ(shorter.file.blocks.size(), 1u);
}

}  // namespace
