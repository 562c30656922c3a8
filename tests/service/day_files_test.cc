#include "engine/service/day_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/calendar.h"
#include "tests/support/files.h"

namespace tolmo {
namespace {

using test::calendar;
using test::listFiles;
using test::readFile;

const char kHead7[] = "07.03.2012";

bool isRegularFile(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class DayFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = test::makeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void makeFile(const std::string& path, const std::string& text = "not a directory") {
    std::ofstream(path) << text;
  }
  // One day of the 7th March 2012 written through fresh day files into `folders`.
  void writeDay(const std::vector<std::string>& folders, const std::string& report,
                const std::string& blocks) {
    DayFiles files(folders, out_);
    files.openDay(calendar(2012, 3, 7, 10), kHead7);
    files.append(DayFile::kData, blocks);
    files.append(DayFile::kReport, report);
  }
  std::string month(const std::string& folder) const { return folder + "/brk1_2012_03"; }
  std::string stem(const std::string& folder) const {
    return month(folder) + "/brk1_2012_03_07_TolmoT";
  }

  std::string root_;
  std::ostringstream out_;  // the lines the files print
};

// Folder "<root>/data/out" (created as well), 7 March 2012: the month directory
// "brk1_2012_03", mode 0755, holds "brk1_2012_03_07_TolmoT.tol" and "..._TolmoT.dat"; the
// data file starts with the date head.
TEST_F(DayFilesTest, DayOpensItsFilesInTheMonthDirectory) {
  const std::string folder = root_ + "/data/out";
  DayFiles files({folder}, out_);
  const mode_t saved = umask(0);  // the directory shows the mode given to mkdir, unmasked
  files.openDay(calendar(2012, 3, 7, 5, 4, 9), kHead7);
  umask(saved);

  EXPECT_TRUE(isRegularFile(stem(folder) + ".tol"));
  EXPECT_EQ(kHead7, readFile(stem(folder) + ".dat"));
  struct stat info;
  ASSERT_EQ(0, stat(month(folder).c_str(), &info));
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(0755u, info.st_mode & 07777u);
  EXPECT_EQ("", out_.str());
}

TEST_F(DayFilesTest, NamesCarryUnitMonthAndDayWithLeadingZeros) {
  DayFiles files({root_}, out_);
  const tm april_first = calendar(2012, 4, 1);
  EXPECT_EQ("brk1", files.getPrefix());
  EXPECT_EQ("brk1_2012_04", files.formOutputDirByMonth(april_first));
  EXPECT_EQ("brk1_2012_04_01", files.formOutputFilePrefix(april_first));
}

// Each folder gets every byte of its day once; the next day's files start with their head.
TEST_F(DayFilesTest, EveryFolderGetsTheWholeDayAndTheNextDayStartsAfresh) {
  const std::vector<std::string> folders = {root_ + "/a", root_ + "/b"};
  DayFiles files(folders, out_);
  files.openDay(calendar(2012, 3, 31, 23, 59, 59), "31.03.2012");
  files.append(DayFile::kData, "blocks");
  files.append(DayFile::kReport, "report of the 31st\n");
  files.openDay(calendar(2012, 4, 1), "01.04.2012");  // closes the 31st first
  files.append(DayFile::kReport, "april\n");
  files.closeDay();
  files.append(DayFile::kReport, "after the close\n");  // no day open: goes nowhere

  for (const std::string& folder : folders) {
    EXPECT_EQ("31.03.2012blocks", readFile(folder + "/brk1_2012_03/brk1_2012_03_31_TolmoT.dat"))
        << folder;
    EXPECT_EQ("report of the 31st\n", readFile(folder + "/brk1_2012_03/brk1_2012_03_31_TolmoT.tol"))
        << folder;
    EXPECT_EQ("01.04.2012", readFile(folder + "/brk1_2012_04/brk1_2012_04_01_TolmoT.dat"))
        << folder;
    EXPECT_EQ("april\n", readFile(folder + "/brk1_2012_04/brk1_2012_04_01_TolmoT.tol")) << folder;
  }
  EXPECT_EQ("", out_.str());
}

// A day opened again never empties what an earlier run wrote: each earlier version is kept
// under the next free number, with one line per file. Files that hold no more than opening
// writes anyway (an empty report, a data file with just its date) are simply started again.
TEST_F(DayFilesTest, ReopeningADayKeepsFilesThatHoldDataUnderNumberedNames) {
  writeDay({root_}, "", "");  // a run that ended before its day was written
  EXPECT_EQ("", out_.str());
  writeDay({root_}, "first report\n", "first blocks");
  EXPECT_EQ("", out_.str()) << "the files held nothing but the head";
  writeDay({root_}, "second report\n", "second blocks");
  writeDay({root_}, "third report\n", "third blocks");

  const std::string base = stem(root_);
  EXPECT_EQ("first report\n", readFile(base + ".tol.1"));
  EXPECT_EQ("07.03.2012first blocks", readFile(base + ".dat.1"));
  EXPECT_EQ("second report\n", readFile(base + ".tol.2"));
  EXPECT_EQ("07.03.2012second blocks", readFile(base + ".dat.2"));
  EXPECT_EQ("third report\n", readFile(base + ".tol"));
  EXPECT_EQ("07.03.2012third blocks", readFile(base + ".dat"));
  EXPECT_EQ("Day file " + base + ".tol holds data, kept as " + base + ".tol.1\n" + "Day file " +
                base + ".dat holds data, kept as " + base + ".dat.1\n" + "Day file " + base +
                ".tol holds data, kept as " + base + ".tol.2\n" + "Day file " + base +
                ".dat holds data, kept as " + base + ".dat.2\n",
            out_.str());
}

// What stands in the way of a folder or a file, and what each gives: the lines printed, and
// the folder that still gets the whole day. Nothing is written through a symbolic link and no
// file outside the output folders changes.
TEST_F(DayFilesTest, OutputFoldersThatCannotBeUsedAreNamedAndTheOthersGoOn) {
  struct Case {
    const char* name;
    std::function<void(const std::string& bad)> prepare;  // `bad` is the troubled folder
    std::function<std::string(const std::string& bad)> lines;
    std::function<void(const std::string& bad)> check;
  };
  const std::string outside = root_ + "/outside";
  const Case cases[] = {
      {"the folder lies beneath a file", [&](const std::string& bad) { makeFile(bad + "_file"); },
       [&](const std::string& bad) {
         const std::string folder = bad + "_file/out";
         return "Month folder " + month(folder) + " cannot be created: Not a directory, the " +
                "day files go to " + folder + "\nOutput folder " + folder +
                " cannot be opened: Not a directory, its day files are not written\n";
       },
       [&](const std::string& bad) { EXPECT_EQ("not a directory", readFile(bad + "_file")); }},
      {"a file takes the month folder's name",
       [&](const std::string& bad) {
         std::filesystem::create_directories(bad);
         makeFile(month(bad));
       },
       [&](const std::string& bad) {
         return "Month folder " + month(bad) + " cannot be created: File exists, the day files " +
                "go to " + bad + "\n";
       },
       [&](const std::string& bad) {
         EXPECT_EQ("report\n", readFile(bad + "/brk1_2012_03_07_TolmoT.tol"));
         EXPECT_EQ("07.03.2012blocks", readFile(bad + "/brk1_2012_03_07_TolmoT.dat"));
       }},
      {"the month folder is a symbolic link",
       [&](const std::string& bad) {
         std::filesystem::create_directories(bad);
         std::filesystem::create_directories(outside);
         std::filesystem::create_directory_symlink(outside, month(bad));
       },
       [&](const std::string& bad) {
         return "Month folder " + month(bad) + " is a symbolic link, the day files go to " + bad +
                "\n";
       },
       [&](const std::string& bad) {
         EXPECT_TRUE(listFiles(outside).empty());
         EXPECT_EQ("report\n", readFile(bad + "/brk1_2012_03_07_TolmoT.tol"));
       }},
      {"the day report is a symbolic link",
       [&](const std::string& bad) {
         std::filesystem::create_directories(month(bad));
         makeFile(outside, "precious");
         std::filesystem::create_symlink(outside, stem(bad) + ".tol");
       },
       [&](const std::string& bad) {
         return "Day file " + stem(bad) + ".tol refused: it is a symbolic link\n";
       },
       [&](const std::string& bad) {
         EXPECT_EQ("precious", readFile(outside));
         EXPECT_EQ("07.03.2012blocks", readFile(stem(bad) + ".dat")) << "the other file";
       }},
      {"a folder takes the day-data file's name",
       [&](const std::string& bad) { std::filesystem::create_directories(stem(bad) + ".dat"); },
       [&](const std::string& bad) {
         return "Day file " + stem(bad) + ".dat cannot open: Is a directory\n";
       },
       [&](const std::string& bad) { EXPECT_EQ("report\n", readFile(stem(bad) + ".tol")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    out_.str("");
    const std::string bad = root_ + "/bad";
    const std::string good = root_ + "/good";
    c.prepare(bad);
    const std::string bad_folder =
        std::string(c.name) == "the folder lies beneath a file" ? bad + "_file/out" : bad;
    writeDay({bad_folder, good}, "report\n", "blocks");
    EXPECT_EQ(c.lines(bad), out_.str());
    c.check(bad);
    EXPECT_EQ("report\n", readFile(stem(good) + ".tol"));
    EXPECT_EQ("07.03.2012blocks", readFile(stem(good) + ".dat"));
  }
}

// A full device: each file that cannot take its bytes is named once with the error, and the
// other folder still gets the whole day. Needs root to mount a small memory file system.
TEST_F(DayFilesTest, FullDeviceIsNamedAndTheOtherFolderGetsTheWholeDay) {
  const std::string small = root_ + "/small";
  std::filesystem::create_directories(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "a 64 KiB memory file system cannot be mounted here (needs root): "
                 << std::strerror(errno);
  }
  const std::string blocks(200 * 1024, 'x');
  writeDay({small, root_ + "/good"}, "report\n", blocks);
  const std::string printed = out_.str();
  umount(small.c_str());
  // The blocks fill the device, so the report written after them finds no room either.
  EXPECT_EQ("Day file " + stem(small) + ".dat write failed: No space left on device\n" +
                "Day file " + stem(small) + ".tol write failed: No space left on device\n",
            printed);
  EXPECT_EQ("07.03.2012" + blocks, readFile(stem(root_ + "/good") + ".dat"));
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
