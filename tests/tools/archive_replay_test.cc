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
#include "tests/tools/replay_fakes.h"

namespace tolmo {

namespace {

constexpr time_t kMarch7 = 1331078400;  // 2012-03-07 00:00:00
constexpr time_t kMarch8 = 1331164800;  // 2012-03-08 00:00:00

class ArchiveReplayTest : public ::testing::Test {
 protected:
  std::string replay(const std::vector<std::string>& files) {
    std::ostringstream out;
    replayed_ = replayArchiveFiles(files, archives_, sent_, out);
    return out.str();
  }
  StringArchives archives_;
  RecordList sent_;
  bool replayed_ = false;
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
  EXPECT_TRUE(replayed_);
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

// A file whose last line is a block header leaves no header behind: the next file starts
// afresh instead of with a record of nothing but NaN. A trailing empty line is no header at all.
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

// An empty line (line 80) and a header of the next day's first second (line 81) are reported
// after their file, and neither makes a record: the data lines after the bad header join the
// block before, whose channels are all filled. Before, they gave a record of 00:00:00 and one
// of the next day, with the values 100 + i.
TEST_F(ArchiveReplayTest, SkippedLinesAreReportedAfterTheirFile) {
  archives_.files["a/brk1_2012_03_07"] = fullBlock("0", 0) + "\n" + fullBlock("86400", 100);
  archives_.files["a/brk1_2012_03_08"] = fullBlock("1", 200);
  EXPECT_EQ(
      "Process file a/brk1_2012_03_07\n"
      "lCurDate =  1331078400\n"
      "Time from day start 0\n"
      "Input file ended prematurely\n"
      "Archive file a/brk1_2012_03_07: skipped 2 lines: empty 1 (first line 80), bad header 1 "
      "(first line 81)\n"
      "Process file a/brk1_2012_03_08\n"
      "lCurDate =  1331164800\n"
      "Input file ended prematurely\n",
      replay({"a/brk1_2012_03_07", "a/brk1_2012_03_08"}));
  EXPECT_TRUE(replayed_) << "skipped lines are no lost input";
  ASSERT_EQ(2u, sent_.records.size());
  EXPECT_EQ(kMarch7, sent_.records[0].time.tv_sec);
  EXPECT_EQ(kMarch8 + 1, sent_.records[1].time.tv_sec);
  for (int i = 0; i < kInputChannels; ++i) {
    EXPECT_EQ(i, sent_.records[0].values[i]) << i;
    EXPECT_EQ(200 + i, sent_.records[1].values[i]) << i;
  }
}

// A file whose lines give no record (a header written as a clock time, so its data line has no
// header) is named, and the replay tells that input was lost; an empty file loses nothing.
TEST_F(ArchiveReplayTest, AFileWhoseLinesGiveNoRecordIsLostInput) {
  archives_.files["a/brk1_2012_03_07"] = "10:00:00\n11JEC11CT701;1\n";
  archives_.files["a/brk1_2012_03_08"] = "";
  archives_.files["a/brk1_2012_03_09"] = fullBlock("1", 0);
  EXPECT_EQ(
      "Process file a/brk1_2012_03_07\n"
      "lCurDate =  1331078400\n"
      "Input file ended prematurely\n"
      "Archive file a/brk1_2012_03_07: skipped 2 lines: bad header 1 (first line 1), data "
      "without a header 1 (first line 2)\n"
      "Archive file a/brk1_2012_03_07: 2 lines but no record, nothing of it is replayed\n"
      "Process file a/brk1_2012_03_08\n"
      "lCurDate =  1331164800\n"
      "Input file ended prematurely\n"
      "Process file a/brk1_2012_03_09\n"
      "lCurDate =  1331251200\n"
      "Input file ended prematurely\n",
      replay({"a/brk1_2012_03_07", "a/brk1_2012_03_08", "a/brk1_2012_03_09"}));
  EXPECT_FALSE(replayed_);
  ASSERT_EQ(1u, sent_.records.size());
  EXPECT_EQ(kMarch8 + 86400 + 1, sent_.records[0].time.tv_sec);
}

// A file that cannot be opened, one whose reading fails after two blocks (158 lines) and one
// whose first record cannot be sent each end only themselves: the next files are replayed,
// and the result tells that input was lost.
TEST_F(ArchiveReplayTest, FailuresEndTheirFileOnly) {
  archives_.files["x/brk1_2012_03_07"] = fullBlock("0", 0) + fullBlock("1", 0);
  archives_.failing["x/brk1_2012_03_08"] = fullBlock("0", 100) + fullBlock("1", 200);
  archives_.refused["x/brk1_2012_03_09"] = "Permission denied";
  archives_.files["x/brk1_2012_03_10"] = fullBlock("7", 300);
  sent_.failing = {0};
  EXPECT_EQ(
      "Cannot open archive file x/brk1_2012_03_06: No such file or directory\n"
      "Process file x/brk1_2012_03_07\n"
      "lCurDate =  1331078400\n"
      "Time from day start 0\n"
      "Failed to write data to mq\n"
      "Process file x/brk1_2012_03_08\n"
      "lCurDate =  1331164800\n"
      "Time from day start 0\n"
      "Input file ended prematurely\n"
      "Cannot read archive file x/brk1_2012_03_08 after line 158: the rest of it is not "
      "replayed\n"
      "Cannot open archive file x/brk1_2012_03_09: Permission denied\n"
      "Process file x/brk1_2012_03_10\n"
      "lCurDate =  1331337600\n"
      "Input file ended prematurely\n",
      replay({"x/brk1_2012_03_06", "x/brk1_2012_03_07", "x/brk1_2012_03_08", "x/brk1_2012_03_09",
              "x/brk1_2012_03_10"}));
  EXPECT_FALSE(replayed_);
  ASSERT_EQ(3u, sent_.records.size());
  EXPECT_EQ(kMarch8, sent_.records[0].time.tv_sec);
  EXPECT_EQ(100, sent_.records[0].values[0]);
  EXPECT_EQ(kMarch8 + 1, sent_.records[1].time.tv_sec);
  EXPECT_EQ(200 + kInputChannels - 1, sent_.records[1].values[kInputChannels - 1]);
  EXPECT_EQ(kMarch8 + 2 * 86400 + 7, sent_.records[2].time.tv_sec);
  EXPECT_EQ(300, sent_.records[2].values[0]);
}

}  // namespace

}  // namespace tolmo
