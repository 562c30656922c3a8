// The synthetic archive replays as a real one: a file per day named for its date, one complete
// block per second, every channel a plausible number.
#include "tools/sample_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/archive_files.h"
#include "tools/archive_replay.h"

namespace tolmo {

namespace {

class RecordList : public CRecordSender {
 public:
  std::vector<CTolmoInput> records;
  bool write_to_mq(const CTolmoInput& record) override {
    records.push_back(record);
    return true;
  }
};

// Range of plausible values of each channel group (°C, the pressures in MPa).
struct Range {
  int first;
  int last;
  double low;
  double high;
};

TEST(SampleArchive, ReplaysAcrossMidnightWithEveryChannelPlausible) {
  char pattern[] = "/tmp/tolmo_sample_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string dir = pattern;
  constexpr time_t kFirst = 1331164790;  // 2012-03-07 23:59:50
  ASSERT_EQ("", writeSampleArchive(dir, kFirst, 20));

  std::ostringstream out;
  const std::vector<std::string> files = GetFileList(dir, out);
  EXPECT_EQ((std::vector<std::string>{dir + "/brk1_2012_03_07", dir + "/brk1_2012_03_08"}), files);
  CFileArchiveOpener opener;
  RecordList sent;
  replayArchiveFiles(files, opener, sent, out);
  EXPECT_EQ(std::string::npos, out.str().find("is NaN")) << out.str();
  ASSERT_EQ(20u, sent.records.size());

  const Range ranges[] = {{0, 47, 280, 325},  {48, 51, 6.0, 6.6}, {52, 59, 200, 230},
                          {60, 61, 285, 295}, {62, 63, 255, 305}, {64, 67, 245, 265},
                          {68, 69, 305, 331}, {70, 73, 270, 281}, {74, 77, 40, 50}};
  for (std::size_t i = 0; i < sent.records.size(); ++i) {
    const CTolmoInput& record = sent.records[i];
    EXPECT_EQ(kFirst + static_cast<time_t>(i), record.time.tv_sec) << i;
    for (const Range& range : ranges) {
      for (int channel = range.first; channel <= range.last; ++channel) {
        EXPECT_TRUE(record.values[channel] >= range.low && record.values[channel] <= range.high)
            << "record " << i << " channel " << channel << " " << record.values[channel];
      }
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

}  // namespace tolmo
