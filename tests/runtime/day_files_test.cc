#include "engine/runtime/day_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/calendar.h"
#include "tests/support/files.h"

namespace tolmo {
namespace {

using test::calendar;
using test::readFile;

bool isRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class DayFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = test::makeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void makeFile(const std::string& path) { std::ofstream(path) << "not a directory"; }

  std::string root_;
};

// Folder "<root>/data/out" (created as well), 7 March 2012: the month directory
// "brk1_2012_03", mode 0755, holds "brk1_2012_03_07_TolmoT.tol" and "..._TolmoT.dat".
TEST_F(DayFilesTest, DayOpensItsFilesInTheMonthDirectory) {
  const std::string folder = root_ + "/data/out";
  DayFiles files({folder});
  const mode_t saved = umask(0);  // the directory shows the mode given to mkdir, unmasked
  files.openDay(calendar(2012, 3, 7, 5, 4, 9));
  umask(saved);

  EXPECT_TRUE(isRegularFile(folder + "/brk1_2012_03/brk1_2012_03_07_TolmoT.tol"));
  EXPECT_TRUE(isRegularFile(folder + "/brk1_2012_03/brk1_2012_03_07_TolmoT.dat"));
  struct stat info;
  ASSERT_EQ(0, stat((folder + "/brk1_2012_03").c_str(), &info));
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(0755u, info.st_mode & 07777u);
}

TEST_F(DayFilesTest, NamesCarryUnitMonthAndDayWithLeadingZeros) {
  DayFiles files({root_});
  const tm april_first = calendar(2012, 4, 1);
  EXPECT_EQ("brk1", files.getPrefix());
  EXPECT_EQ("brk1_2012_04", files.formOutputDirByMonth(april_first));
  EXPECT_EQ("brk1_2012_04_01", files.formOutputFilePrefix(april_first));
  EXPECT_EQ(root_ + "/brk1_2012_04/brk1_2012_04_01_TolmoT.dat",
            files.placeFile(root_, april_first, DayFile::kData));
}

// Each folder gets every byte of its day once; the next day's files start empty.
TEST_F(DayFilesTest, EveryFolderGetsTheWholeDayAndTheNextDayStartsEmpty) {
  const std::vector<std::string> folders = {root_ + "/a", root_ + "/b"};
  DayFiles files(folders);
  files.openDay(calendar(2012, 3, 31, 23, 59, 59));
  files.append(DayFile::kData, "31.03.2012");
  files.append(DayFile::kData, "blocks");
  files.append(DayFile::kReport, "report of the 31st\n");
  files.openDay(calendar(2012, 4, 1));  // closes the 31st first
  files.append(DayFile::kReport, "april\n");
  files.closeDay();
  files.append(DayFile::kReport, "after the close\n");  // no day open: goes nowhere

  for (const std::string& folder : folders) {
    EXPECT_EQ("31.03.2012blocks", readFile(folder + "/brk1_2012_03/brk1_2012_03_31_TolmoT.dat"))
        << folder;
    EXPECT_EQ("report of the 31st\n", readFile(folder + "/brk1_2012_03/brk1_2012_03_31_TolmoT.tol"))
        << folder;
    EXPECT_EQ("", readFile(folder + "/brk1_2012_04/brk1_2012_04_01_TolmoT.dat")) << folder;
    EXPECT_EQ("april\n", readFile(folder + "/brk1_2012_04/brk1_2012_04_01_TolmoT.tol")) << folder;
  }
}

// The engine started again on the same day starts that day's files afresh.
TEST_F(DayFilesTest, ReopeningADayStartsItsFilesEmpty) {
  for (const char* run : {"first run\n", "second run\n"}) {
    DayFiles files({root_});
    files.openDay(calendar(2012, 3, 7, 10));
    files.append(DayFile::kReport, run);
    files.append(DayFile::kData, run);
  }
  const std::string stem = root_ + "/brk1_2012_03/brk1_2012_03_07";
  EXPECT_EQ("second run\n", readFile(stem + "_TolmoT.tol"));
  EXPECT_EQ("second run\n", readFile(stem + "_TolmoT.dat"));
}

// A folder that cannot be created (beneath a file, which fails even for root) swallows its
// writes; the other folder still gets the whole day.
TEST_F(DayFilesTest, FolderThatCannotBeCreatedLeavesTheOthersWhole) {
  makeFile(root_ + "/afile");
  DayFiles files({root_ + "/afile/out", root_});
  files.openDay(calendar(2012, 3, 7, 10));
  files.append(DayFile::kReport, "day 7\n");
  files.openDay(calendar(2012, 3, 8));
  files.closeDay();
  EXPECT_EQ("day 7\n", readFile(root_ + "/brk1_2012_03/brk1_2012_03_07_TolmoT.tol"));
  EXPECT_TRUE(isRegularFile(root_ + "/afile"));
  EXPECT_EQ("not a directory", readFile(root_ + "/afile"));
}

TEST_F(DayFilesTest, MonthDirectoryThatCannotBeCreatedSendsTheFilesToTheFolder) {
  makeFile(root_ + "/brk1_2012_03");  // a file takes the month directory's name
  DayFiles files({root_});
  files.openDay(calendar(2012, 3, 7, 10));
  EXPECT_TRUE(isRegularFile(root_ + "/brk1_2012_03_07_TolmoT.tol"));
  EXPECT_TRUE(isRegularFile(root_ + "/brk1_2012_03_07_TolmoT.dat"));
}

TEST_F(DayFilesTest, MakePathCreatesMissingParents) {
  makeFile(root_ + "/afile");
  struct Case {
    const char* path;
    bool made;
  } const cases[] = {
      {"", true},                   // the existing temporary directory
      {"/one", true},               //
      {"/one", true},               // exists already
      {"/a/b/c/d", true},           // three missing parents
      {"/e/f/", true},              // a trailing slash
      {"/afile", false},            // exists, but is a file
      {"/afile/out", false},        // beneath a file
      {"/afile/out/deeper", false}  //
  };
  for (const Case& c : cases) {
    const std::string path = root_ + c.path;
    EXPECT_EQ(c.made, makePath(path)) << path;
    EXPECT_EQ(c.made, isDirExist(path)) << path;
  }
}

}  // namespace
}  // namespace tolmo
