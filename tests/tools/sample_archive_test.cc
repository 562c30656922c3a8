// The synthetic archive replays as a real one: a file per day named for its date, one complete
// block per second, every channel a plausible number.
#include "tools/sample_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/channel_table.h"
#include "tools/archive_file.h"
#include "tools/archive_files.h"
#include "tools/archive_replay.h"

namespace tolmo {

namespace {

class RecordList : public RecordSender {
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
  FileArchiveOpener opener;
  RecordList sent;
  replayArchiveFiles(files, opener, sent, out);
  EXPECT_EQ(std::string::npos, out.str().find("is NaN")) << out.str();
  ASSERT_EQ(20u, sent.records.size());

  const Range ranges[] = {
      {hotLegChannel(1, 0), coldLegChannel(kLoops, kLegChannels - 1), 280, 325},
      {loopPressureChannel(1), loopPressureChannel(kLoops), 6.0, 6.6},
      {feedwaterTopChannel(1), feedwaterBottomChannel(kLoops), 200, 230},
      {kConnectingUnderPressurizerChannel, kConnectingAtLoopChannel, 285, 295},
      {kSprayTopChannel, kSprayBottomChannel, 255, 305},
      {makeUpChannel(1), makeUpChannel(kLoops), 245, 265},
      {kSurgeLineBottomChannel, kSurgeLineBottomChannel, 305, 317},
      {kSurgeLineTopChannel, kSurgeLineTopChannel, 320, 331},
      {sgLineChannel(1), sgLineChannel(kLoops), 270, 281},
      {boronLineChannel(1), boronLineChannel(kLoops), 40, 50},
  };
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

// The surge line's warm layer lies on top. Both of its channels swing by 2 °C with the same
// 2400 s period, their phases 0.35 rad apart, with noise of at most 0.3 °C; the bottom channel
// (68, "10JEF10CT010") sits at 311 °C with an offset of -0.1, the top one (69, "10JEF10CT011")
// at 326 °C with +0.1. So top - bottom = 15.2 + 2 * 2 * sin(0.175) * cos(...) + noise
// difference: between 15.2 - 0.70 - 0.6 = 13.9 and 15.2 + 0.70 + 0.6 = 16.5 at any time.
TEST(SampleArchive, SurgeLineIsWarmerAtTheTopThanAtTheBottom) {
  ASSERT_STREQ("10JEF10CT010", kChannelTags[kSurgeLineBottomChannel]);
  ASSERT_STREQ("10JEF10CT011", kChannelTags[kSurgeLineTopChannel]);
  const struct {
    const char* when;
    time_t time;
  } cases[] = {
      {"2012-03-07 23:00:00, the default start", 1331161200},
      {"23:10:00, a quarter swing later", 1331161800},
      {"23:20:00, half a swing later", 1331162400},
      {"23:30:00, the cold layer of feedwater line 1 begins", 1331163000},
      {"23:40:00, a whole swing later", 1331163600},
      {"2012-03-08 00:00:00, midnight", 1331164800},
      {"00:05:00, a cold make-up injection begins", 1331165100},
  };
  for (const auto& c : cases) {
    const double bottom = sampleValue(kSurgeLineBottomChannel, c.time);
    const double top = sampleValue(kSurgeLineTopChannel, c.time);
    EXPECT_NEAR(310.9, bottom, 2.3) << c.when;  // 311 - 0.1, swing 2, noise 0.3
    EXPECT_NEAR(326.1, top, 2.3) << c.when;     // 326 + 0.1
    EXPECT_GE(top - bottom, 13.9) << c.when;
    EXPECT_LE(top - bottom, 16.5) << c.when;
  }
}

}  // namespace

}  // namespace tolmo
