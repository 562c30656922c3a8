// A clean feed passes the value check untouched: the sample archive, written and read back as a
// replay reads it, has every value of every record within its channel's range.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/value_check.h"
#include "tests/support/calendar.h"
#include "tests/support/files.h"
#include "tools/archive_file.h"
#include "tools/archive_files.h"
#include "tools/archive_replay.h"
#include "tools/sample_archive.h"

namespace tolmo {

namespace {

// Checks each record as it would be sent and keeps what the check changed.
class CheckingSender : public RecordSender {
 public:
  bool write_to_mq(const CTolmoInput& record) override {
    CTolmoInput checked = record;
    check_.apply(checked);
    if (std::memcmp(&checked, &record, sizeof record) != 0) ++changed_;
    ++records_;
    return true;
  }

  long records() const { return records_; }
  long changed() const { return changed_; }
  ValueCheck& check() { return check_; }

 private:
  ValueCheck check_{ChannelRanges()};
  long records_ = 0;
  long changed_ = 0;
};

// make_sample_archive's default archive: two hours across midnight, 2012-03-07 23:00:00 on.
TEST(CleanFeed, SampleArchivePassesUntouched) {
  const std::string dir = test::makeTempDir();
  ASSERT_EQ("", writeSampleArchive(dir, test::utcSeconds(2012, 3, 7, 23, 0, 0), 7200));
  std::ostringstream printed;
  const std::vector<std::string> files = GetFileList(dir, printed);
  ASSERT_EQ(2u, files.size());

  FileArchiveOpener opener;
  CheckingSender sender;
  EXPECT_TRUE(replayArchiveFiles(files, opener, sender, printed)) << printed.str();

  EXPECT_EQ(7200, sender.records());
  EXPECT_EQ(0, sender.changed());
  EXPECT_EQ("", sender.check().endDay(test::calendar(2012, 3, 8)));
  for (const std::string& file : files) std::remove(file.c_str());
  std::remove(dir.c_str());
}

}  // namespace

}  // namespace tolmo
