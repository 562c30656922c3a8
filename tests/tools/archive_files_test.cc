// Which files a replay reads, in which order, and the day each file holds.
#include "tools/archive_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tolmo {

namespace {

// Seconds from 1970-01-01 00:00 to 00:00 of the date, worked by hand: days since 1970 * 86400.
TEST(ArchiveDayStart, DateFromTheLastTenCharacters) {
  const struct {
    const char* path;
    time_t day_start;
  } cases[] = {
      {"brk1_2012_03_07", 1331078400},                  // 15406 days
      {"/archive/2012/brk1_a_2012_03_08", 1331164800},  // only the end of the path counts
      {"brk1 2012-03-07", 1331078400},                  // any non-digit separators
      {"2000x01y01", 946684800},
      {"1970_01_01", 0},
      {"1970_01_02", 86400},
      {"brk1_2012_02_29", 1330473600},  // a leap day
      {"brk1_2012_02_31", 1330646400},  // runs on into March: 2012-03-02
      {"brk1_2012_13_01", 0},           // month 13
      {"brk1_2012_00_01", 0},
      {"brk1_1969_12_31", 0},  // before 1970
      {"brk1_2012_03_00", 0},
      {"brk1_2012_03_32", 0},
      {"brk1_2012_3_7", 0},   // the year would start at "1_20..."
      {"2012_03_07.txt", 0},  // an extension hides the date
      {"012_03_07", 0},       // shorter than ten characters
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.day_start, get_DateFromFileName(c.path)) << c.path;
}

// The day start counts no time-zone offset, also in a zone whose offset changed since 1970.
TEST(ArchiveDayStart, DoesNotDependOnTheTimeZone) {
  const char* saved = std::getenv("TZ");
  const std::string previous = saved != nullptr ? saved : "";
  for (const char* zone : {"UTC", "Europe/Moscow", "America/New_York", "XYZ-5"}) {
    setenv("TZ", zone, 1);
    tzset();
    EXPECT_EQ(1331078400, get_DateFromFileName("brk1_2012_03_07")) << zone;
    EXPECT_EQ(1341619200, get_DateFromFileName("brk1_2012_07_07")) << zone;
  }
  if (saved != nullptr) {
    setenv("TZ", previous.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

class ArchiveListing : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolmo_listing_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void touch(const std::string& name) { std::ofstream(dir_ + "/" + name) << "0\n"; }

  std::string dir_;
};

// Files named "brk1..." in byte order (upper case before lower case); folders and entries
// that cannot be examined are named and skipped; other entries (a FIFO) are named and listed,
// for the replay to refuse by name; other names are not looked at.
TEST_F(ArchiveListing, FolderListsItsArchiveFilesInOrder) {
  touch("brk1_a_2012_03_08");
  touch("brk1_a_2012_03_07");
  touch("brk1_B_2012_03_09");
  touch("other_2012_03_09");
  touch("Brk1_2012_03_10");
  std::filesystem::create_directory(dir_ + "/brk1_dir");
  ASSERT_EQ(0, mkfifo((dir_ + "/brk1_pipe").c_str(), 0600));
  std::filesystem::create_symlink(dir_ + "/gone", dir_ + "/brk1_link");
  std::ostringstream out;
  const std::vector<std::string> files = GetFileList(dir_, out);
  EXPECT_EQ(
      "brk1_B_2012_03_09 is file\n"
      "brk1_a_2012_03_07 is file\n"
      "brk1_a_2012_03_08 is file\n"
      "brk1_dir is directory\n"
      "stat failed: No such file or directory\n"
      "is anybody\n",
      out.str());
  const std::vector<std::string> expected = {dir_ + "/brk1_B_2012_03_09",
                                             dir_ + "/brk1_a_2012_03_07",
                                             dir_ + "/brk1_a_2012_03_08", dir_ + "/brk1_pipe"};
  EXPECT_EQ(expected, files);
}

TEST_F(ArchiveListing, UnreadableFolderGivesNoFile) {
  std::ostringstream out;
  EXPECT_TRUE(GetFileList(dir_ + "/missing", out).empty());
  EXPECT_EQ("scandir failed: No such file or directory\n", out.str());
}

TEST_F(ArchiveListing, PathStandsForAFolderAFileOrNothing) {
  touch("brk1_2012_03_07");
  ASSERT_EQ(0, mkfifo((dir_ + "/pipe").c_str(), 0600));
  const struct {
    std::string path;
    bool examined;
    std::string printed;
    std::vector<std::string> files;
  } cases[] = {
      {dir_,
       true,
       "GetFileList start\nbrk1_2012_03_07 is file\n\n\n" + dir_ + "/brk1_2012_03_07\n",
       {dir_ + "/brk1_2012_03_07"}},
      {dir_ + "/brk1_2012_03_07",
       true,
       "\n\n" + dir_ + "/brk1_2012_03_07\n",
       {dir_ + "/brk1_2012_03_07"}},
      {dir_ + "/pipe", true, dir_ + "/pipe no file and no dir. mode = 4096\n\n\n", {}},
      {dir_ + "/missing", false,
       "Cannot examine " + dir_ + "/missing: No such file or directory\n", {}},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::vector<std::string> files;
    EXPECT_EQ(c.examined, collectArchivePaths(c.path, out, files)) << c.path;
    EXPECT_EQ(c.printed, out.str()) << c.path;
    EXPECT_EQ(c.files, files) << c.path;
  }
}

}  // namespace

}  // namespace tolmo
