/*
 * Checks the fixed channel table. Sampled indices must map to their plant tags and back through
 * channelIndex. The first 48 tags must follow a loop-and-block formula. All tags must be distinct,
 * and unknown or shortened tags must give -1.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

TEST(ChannelTable, NamedPositions) {
  const struct {
    int index;
    const char* tag;
  } cases[] = {
      {0, "11JEC11CT701"},  {5, "12JEC11CT706"},  {6, "11JEC21CT701"},  {23, "12JEC41CT706"},
      {24, "11JEC13CT701"}, {47, "12JEC43CT706"}, {48, "10JEA10CP001"}, {52, "10LAB30CT002"},
      {59, "10LAB60CT003"}, {60, "10JEF10CT026"}, {63, "10JEF10CT016"}, {64, "10KBA10CT005"},
      {68, "10JEF10CT010"}, {70, "10JNB10CT003"}, {74, "10JND11CT001"}, {77, "10JND22CT001"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.tag, kChannelTags[c.index]) << "index " << c.index;
    EXPECT_EQ(c.index, channelIndex(c.tag)) << c.tag;
  }
}

// Indices 0-47: for each loop n, three "11JEC" channels 701-703 and three "12JEC" channels
// 704-706; the digit after n is 1 in the first block and 3 in the second.
TEST(ChannelTable, LoopBlocksFollowTheirRule) {
  for (int block = 0; block < 2; ++block) {
    for (int n = 1; n <= 4; ++n) {
      for (int k = 0; k < 6; ++k) {
        const std::string tag = std::string(k < 3 ? "11" : "12") + "JEC" + std::to_string(n) +
                                (block == 0 ? "1" : "3") + "CT" + std::to_string(701 + k);
        // For example, block 1, loop n = 2, k = 4 gives index 24 + 6 + 4 = 34 and the tag
        // "12JEC23CT705".
        EXPECT_EQ(tag, kChannelTags[24 * block + 6 * (n - 1) + k]);
      }
    }
  }
}

TEST(ChannelTable, TagsAreUniqueAndUnknownTagsHaveNoIndex) {
  const std::set<std::string> tags(kChannelTags.begin(), kChannelTags.end());
  // The set drops duplicates, so its size equals kInputChannels only when every tag is distinct.
  EXPECT_EQ(static_cast<std::size_t>(kInputChannels), tags.size());
  EXPECT_EQ(-1, channelIndex("10JEA50CP001"));
  // This is the index-48 tag without its last character, so a prefix of a known tag must not
  // match.
  EXPECT_EQ(-1, channelIndex("10JEA10CP00"));
  EXPECT_EQ(-1, channelIndex(""));
}

}  // namespace

}  // namespace tolmo
