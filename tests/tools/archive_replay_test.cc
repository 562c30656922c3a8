// Replaying archive files into a record sender: the records sent, in order, and the progress
// and failure lines, with the files and the queue replaced by strings and a list.
#include "tools/archive_replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

constexpr time_t kMarch7 = 1331078400;  // 2012-03-07 00:00:00
constexpr time_t kMarch8 = 1331164800;  // 2012-03-08 00:00:00

// Archive files as strings; a missing name opens as a failed stream, a name in `broken` as a
// stream with a hard error.
class StringArchives : public ArchiveOpener {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> broken;
  std::vector<std::string> opened;

  std::unique_ptr<std::istream> open(const std::string& path) override {
    opened.push_back(path);
    auto stream = std::make_unique<std::istringstream>();
    const auto file = files.find(path);
    if (file != files.end()) stream->str(file->second);
    if (file == files.end()) stream->setstate(std::ios::failbit);
    for (const auto& name : broken) {
      if (name == path) stream->setstate(std::ios::badbit);
    }
    return stream;
  }
};

// Keeps what it is sent; fails the sends whose numbers (from 0) are in `failing`.
class RecordList : public RecordSender {
 public:
  std::vector<CTolmoInput> records;
  std::vector<int> failing;
  int sends = 0;

  bool write_to_mq(const CTolmoInput& record) override {
    for (int number : failing) {
      if (number == sends) {
        ++sends;
        return false;
      }
    }
    ++sends;
    records.push_back(record);
    return true;
  }
};

// A block of all 78 data lines, channel i with the value base + i, except `skip` (if any).
std::string fullBlock(const std::string& header, int base, int skip = -1) {
  std::string block = header + "\n";
  for (int i = 0; i < kInputChannels; ++i) {
    if (i != skip) block += std::string(kChannelTags[i]) + ";" + std::to_string(base + i) + "\n";
  }
  return block;
}

class ArchiveReplayTest : public ::testing::Test {
 protected:
  std::string replay(const std::vector<std::string>& files) {
    std::ostringstream out;
    replayArchiveFiles(files, archives_, sent_, out);
    return out.str();
  }
  StringArchives archives_;
  RecordList sent_;
};

// The blocks "0", "1" and "2" of one day give three records timed from the day start; the
// fourth read finds the end of the file. Only the first record falls on a full hour.
TEST_F(ArchiveReplayTest, ThreeBlocksGiveThreeRecordsThenTheFileEnds) {
  archives_.files["brk1_2012_03_07"] =
      fullBlock("0", 1000) + fullBlock("1", 2000) + fullBlock("2", 3000);
  EXPECT_EQ(
      "Process file brk1_2012_03_07\n"
      "lCurDate =  1331078400\n"
      "Time from day start 0\n"
      "Input file ended prematurely\n",
      replay({"brk1_2012_03_07"}));
  ASSERT_EQ(3u, sent_.records.size());
  for (int block = 0; block < 3; ++block) {
    const CTolmoInput& record = sent_.records[block];
    EXPECT_EQ(kMarch7 + block, record.time.tv_sec);
    EXPECT_EQ(0, record.time.tv_nsec);
    for (int i = 0; i < kInputChannels; ++i) {
      EXPECT_EQ(1000 * (block + 1) + i, record.values[i]) << i;
    }
  }
}

// A block without "10JEA20CP001" (the pressure of loop 2, index 49) sends that channel as NaN;
// only the last block of the file says so.
TEST_F(ArchiveReplayTest, MissingChannelIsSentAsNaNAndNamedAtTheEndOfTheFile) {
  constexpr int kMissing = loopPressureChannel(2);
  archives_.files["brk1_2012_03_07"] = fullBlock("10", 0, kMissing) + fullBlock("11", 0, kMissing);
  EXPECT_EQ(
      "Process file brk1_2012_03_07\n"
      "lCurDate =  1331078400\n"
      "10JEA20CP001 is NaN\n"
      "Input file ended prematurely\n",
      replay({"brk1_2012_03_07"}));
  ASSERT_EQ(2u, sent_.records.size());
  for (const auto& record : sent_.records) {
    EXPECT_TRUE(std::isnan(record.values[kMissing]));
    EXPECT_EQ(48, record.values[loopPressureChannel(1)]);  // base 0 + index 48
    EXPECT_EQ(50, record.values[loopPressureChannel(3)]);
  }
}

TEST_F(ArchiveReplayTest, FullHoursAreAnnounced) {
  archives_.files["brk1_2012_03_07"] =
      fullBlock("3599", 0) + fullBlock("3600", 0) + fullBlock("7199", 0) + fullBlock("7200", 0);
  EXPECT_EQ(
      "Process file brk1_2012_03_07\n"
      "lCurDate =  1331078400\n"
      "Time from day start 1\n"
      "Time from day start 2\n"
      "Input file ended prematurely\n",
      replay({"brk1_2012_03_07"}));
  EXPECT_EQ(4u, sent_.records.size());
}

// A file whose last line is a block header (a trailing empty line is one) leaves no header
// behind: the next file starts afresh instead of with a record of nothing but NaN.
TEST_F(ArchiveReplayTest, NoRecordSpansTwoFiles) {
  for (const char* ending : {"5\n", "\n"}) {
    archives_.files["a/brk1_2012_03_07"] = fullBlock("0", 0) + ending;
    archives_.files["a/brk1_2012_03_08"] = fullBlock("3", 500);
    sent_.records.clear();
    replay({"a/brk1_2012_03_07", "a/brk1_2012_03_08"});
    ASSERT_EQ(2u, sent_.records.size()) << "ending " << ending;
    EXPECT_EQ(kMarch7, sent_.records[0].time.tv_sec);
    EXPECT_EQ(kMarch8 + 3, sent_.records[1].time.tv_sec);
    EXPECT_EQ(500, sent_.records[1].values[0]);
  }
}

// A file that cannot be opened or whose record cannot be sent ends only itself; a stream with a
// hard error right after opening ends the whole replay.
TEST_F(ArchiveReplayTest, FailuresEndTheFileOrTheReplay) {
  archives_.files["x/brk1_2012_03_07"] = fullBlock("0", 0) + fullBlock("1", 0);
  archives_.files["x/brk1_2012_03_08"] = fullBlock("0", 0);
  archives_.files["x/brk1_2012_03_09"] = fullBlock("0", 0);
  archives_.broken = {"x/brk1_2012_03_09"};
  sent_.failing = {0};
  EXPECT_EQ(
      "Process file x/brk1_2012_03_06\n"
      "lCurDate =  1330992000\n"
      "Input file ended prematurely\n"
      "Process file x/brk1_2012_03_07\n"
      "lCurDate =  1331078400\n"
      "Time from day start 0\n"
      "Failed to write data to mq\n"
      "Process file x/brk1_2012_03_08\n"
      "lCurDate =  1331164800\n"
      "Time from day start 0\n"
      "Input file ended prematurely\n",
      replay({"x/brk1_2012_03_06", "x/brk1_2012_03_07", "x/brk1_2012_03_08", "x/brk1_2012_03_09",
              "x/brk1_2012_03_10"}));
  ASSERT_EQ(1u, sent_.records.size());
  EXPECT_EQ(kMarch8, sent_.records[0].time.tv_sec);
  EXPECT_EQ(4u, archives_.opened.size()) << "nothing is opened after the hard error";
}

}  // namespace

}  // namespace tolmo
