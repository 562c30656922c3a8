#include "engine/service/day_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/calendar.h"
#include "tests/support/files.h"
#include "tests/support/memory_file_system.h"

namespace tolmo {
namespace {

using test::calendar;
using test::listFiles;
using test::MemoryFileSystem;
using test::readFile;

const char kHead7[] = "07.03.2012";
const char kReport[] = "report\n";
const char kData[] = "07.03.2012blocks";  // the head and the blocks "blocks"

// The day of 7 March 2012, "report\n" and the blocks "blocks", written whole.
void writeDay(DayFiles& files) {
  files.openDay(calendar(2012, 3, 7, 10), kHead7);
  files.append(DayFile::kData, "blocks");
  files.append(DayFile::kReport, kReport);
  files.closeDay();
}

std::string month(const std::string& folder) { return folder + "/brk1_2012_03"; }
std::string stem(const std::string& folder) { return month(folder) + "/brk1_2012_03_07_TolmoT"; }

// What stands at a path, to see that it was left alone.
struct Standing {
  ino_t inode = 0;
  mode_t mode = 0;
  std::string bytes;
  bool operator==(const Standing& other) const {
    return inode == other.inode && mode == other.mode && bytes == other.bytes;
  }
};

Standing standingAt(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return Standing{};
  return Standing{info.st_ino, info.st_mode, S_ISREG(info.st_mode) ? readFile(path) : ""};
}

class DayFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = test::makeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void makeFile(const std::string& path, const std::string& text = "not a directory") {
    std::ofstream(path) << text;
  }
  void writeDayInto(const std::vector<std::string>& folders) {
    DayFiles files(folders, out_);
    writeDay(files);
  }

  std::string root_;
  std::ostringstream out_;  // the lines the files print
};

// Folder "<root>/data/out" (made as well), 7 March 2012: nothing is on disk while the day is
// open; closed, the month folder "brk1_2012_03" holds "brk1_2012_03_07_TolmoT.tol" and
// "..._TolmoT.dat", whole, and nothing else.
TEST_F(DayFilesTest, AClosedDayIsWrittenWholeIntoTheMonthFolderAndNothingBefore) {
  const std::string folder = root_ + "/data/out";
  DayFiles files({folder}, out_);
  files.openDay(calendar(2012, 3, 7, 5, 4, 9), kHead7);
  files.append(DayFile::kData, "blocks");
  files.append(DayFile::kReport, kReport);
  EXPECT_TRUE(listFiles(root_).empty());
  EXPECT_FALSE(test::fileExists(folder));

  files.closeDay();
  EXPECT_EQ((std::vector<std::string>{"brk1_2012_03/brk1_2012_03_07_TolmoT.dat",
                                      "brk1_2012_03/brk1_2012_03_07_TolmoT.tol"}),
            listFiles(folder));
  EXPECT_EQ(kReport, readFile(stem(folder) + ".tol"));
  EXPECT_EQ(kData, readFile(stem(folder) + ".dat"));
  EXPECT_EQ("", out_.str());
  EXPECT_EQ(0u, files.pendingCount());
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
  files.closeDay();                                     // nor does a second close

  for (const std::string& folder : folders) {
    EXPECT_EQ("31.03.2012blocks", readFile(folder + "/brk1_2012_03/brk1_2012_03_31_TolmoT.dat"))
        << folder;
    EXPECT_EQ("report of the 31st\n", readFile(folder + "/brk1_2012_03/brk1_2012_03_31_TolmoT.tol"))
        << folder;
    EXPECT_EQ("01.04.2012", readFile(folder + "/brk1_2012_04/brk1_2012_04_01_TolmoT.dat"))
        << folder;
    EXPECT_EQ("april\n", readFile(folder + "/brk1_2012_04/brk1_2012_04_01_TolmoT.tol")) << folder;
    EXPECT_EQ(4u, listFiles(folder).size()) << folder;
  }
  EXPECT_EQ("", out_.str());
}

// A day that is never closed (the engine killed) leaves nothing: the recovery completes it.
TEST_F(DayFilesTest, ADayNeverClosedIsNeverWritten) {
  {
    DayFiles files({root_}, out_);
    files.openDay(calendar(2012, 3, 7, 10), kHead7);
    files.append(DayFile::kReport, kReport);
  }
  EXPECT_TRUE(listFiles(root_).empty());
  EXPECT_FALSE(test::fileExists(month(root_)));
}

// Files are 0644 narrowed by the umask, month folders 0755 likewise: 0640 and 0750 under the
// service's umask, never more than 0644 and 0755.
TEST_F(DayFilesTest, FilesAndMonthFoldersFollowTheUmaskAndNeverExceed0644) {
  struct Case {
    mode_t umask;
    mode_t file;
    mode_t folder;
  } const cases[] = {
      {0000, 0644, 0755}, {0022, 0644, 0755}, {0007, 0640, 0750}, {0077, 0600, 0700}};
  for (const Case& c : cases) {
    char name[16];
    std::snprintf(name, sizeof name, "umask%04o", static_cast<unsigned>(c.umask));
    SCOPED_TRACE(name);
    const std::string folder = root_ + "/" + name;
    std::filesystem::create_directories(folder);
    const mode_t saved = umask(c.umask);
    writeDayInto({folder});
    umask(saved);
    for (const char* suffix : {".tol", ".dat"}) {
      struct stat info {};
      ASSERT_EQ(0, stat((stem(folder) + suffix).c_str(), &info)) << suffix;
      EXPECT_EQ(c.file, info.st_mode & 07777u) << suffix;
    }
    struct stat info {};
    ASSERT_EQ(0, stat(month(folder).c_str(), &info));
    EXPECT_EQ(c.folder, info.st_mode & 07777u);
  }
}

// What stands at a day file's name decides where the day's file goes: nothing complete is ever
// replaced or moved. The same bytes are left as they are, an empty day's file is replaced, and
// anything else is kept while the day's file takes the next free numbered name, with one line.
TEST_F(DayFilesTest, WhatStandsAtTheDaysNameDecidesWhereTheDayGoes) {
  using Plant = std::function<void(const std::string& path, const std::string& ours)>;
  const Plant nothing = [](const std::string&, const std::string&) {};
  const auto bytes = [this](const std::string& text) {
    return [this, text](const std::string& path, const std::string&) { makeFile(path, text); };
  };
  const Plant ours = [this](const std::string& path, const std::string& day) {
    makeFile(path, day);
  };
  const auto withCopy = [this](const std::string& text,
                               const std::function<std::string(const std::string& ours)>& copy) {
    return [this, text, copy](const std::string& path, const std::string& day) {
      makeFile(path, text);
      makeFile(path + ".1", copy(day));
    };
  };
  const Plant fifo = [](const std::string& path, const std::string&) {
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
  };
  const Plant link = [this](const std::string& path, const std::string&) {
    makeFile(root_ + "/outside", "precious");
    std::filesystem::create_symlink(root_ + "/outside", path);
  };
  const Plant folder = [](const std::string& path, const std::string&) {
    std::filesystem::create_directory(path);
  };
  const char* const kOther = "holds other data";
  const char* const kNotRegular = "is not a regular file";
  struct Side {  // one of the day's two files
    Plant plant;
    const char* ours_at;  // the name's tail that holds the day's file afterwards
    bool untouched;       // what was planted at the day's name stays as it was
    const char* why;      // the line's reason; none when null
  };
  struct Case {
    const char* name;
    Side report;
    Side data;
  } const cases[] = {
      {"nothing", {nothing, "", false, nullptr}, {nothing, "", false, nullptr}},
      {"the same bytes (the day written again after a crash)",
       {ours, "", true, nullptr},
       {ours, "", true, nullptr}},
      {"an empty day's files (a run that ended at once)",
       {bytes(""), "", false, nullptr},
       {bytes(kHead7), "", false, nullptr}},
      {"another run's data",
       {bytes("other\n"), ".1", true, kOther},
       {bytes("07.03.2012other"), ".1", true, kOther}},
      {"other data of the same length",
       {bytes("REPORT\n"), ".1", true, kOther},
       {bytes("07.03.2012BLOCKS"), ".1", true, kOther}},
      {"an empty report, and another day's head",
       {bytes(""), "", false, nullptr},
       {bytes("08.03.2012"), ".1", true, kOther}},
      {"other data, and its first numbered copy taken",
       {withCopy("other\n", [](const std::string&) { return "older"; }), ".2", true, kOther},
       {withCopy("other", [](const std::string&) { return "older"; }), ".2", true, kOther}},
      {"other data, and the day's copy written before a crash",
       {withCopy("other\n", [](const std::string& day) { return day; }), ".1", true, nullptr},
       {withCopy("other", [](const std::string& day) { return day; }), ".1", true, nullptr}},
      {"a FIFO", {fifo, ".1", true, kNotRegular}, {fifo, ".1", true, kNotRegular}},
      {"a symbolic link to a file elsewhere",
       {link, ".1", true, kNotRegular},
       {nothing, "", false, nullptr}},
      {"a folder", {folder, ".1", true, kNotRegular}, {folder, ".1", true, kNotRegular}},
  };
  const std::string base = stem(root_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(month(root_));
    out_.str("");
    const std::pair<const Side*, std::string> sides[] = {{&c.report, kReport}, {&c.data, kData}};
    const char* const suffixes[] = {".tol", ".dat"};
    Standing before[2];
    for (int i = 0; i < 2; ++i) {
      sides[i].first->plant(base + suffixes[i], sides[i].second);
      before[i] = standingAt(base + suffixes[i]);
    }
    ASSERT_TRUE(test::returnsWithoutBlocking({base + ".tol", base + ".dat"},
                                             [this] { writeDayInto({root_}); }));
    std::string lines;
    for (int i = 0; i < 2; ++i) {
      const Side& side = *sides[i].first;
      const std::string name = base + suffixes[i];
      EXPECT_EQ(sides[i].second, readFile(name + side.ours_at)) << suffixes[i];
      if (side.untouched) {
        EXPECT_TRUE(before[i] == standingAt(name)) << suffixes[i];
      }
      if (side.why != nullptr) {
        lines += "Day file " + name + " " + side.why +
                 " and is kept, this day's file is written as " + name + side.ours_at + "\n";
      }
    }
    EXPECT_EQ(lines, out_.str());
    if (test::fileExists(root_ + "/outside")) {
      EXPECT_EQ("precious", readFile(root_ + "/outside"));
    }
    for (const std::string& file : listFiles(root_)) {
      EXPECT_EQ(std::string::npos, file.find(".tmp")) << file;
    }
  }
}

// What stands in the way of a folder, and what each gives: the lines printed, and the folder
// that still gets the whole day. Nothing is written through a symbolic link.
TEST_F(DayFilesTest, OutputFoldersThatCannotBeUsedAreNamedAndTheOthersGoOn) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& bad)> prepare;  // gives the folder to use
    std::function<std::string(const std::string& bad)> lines;
    std::function<void(const std::string& bad)> check;
  };
  const std::string outside = root_ + "/outside";
  const auto unwritten = [](const std::string& folder, const char* suffix, const char* error) {
    return "Day file " + folder + "/brk1_2012_03_07_TolmoT" + suffix +
           " cannot be written: " + error + "; it is tried again later\n";
  };
  // The day files are gone with the engine's end, which says so.
  const auto lost = [](const std::string& folder, const char* suffix) {
    return "Day file " + folder + "/brk1_2012_03_07_TolmoT" + suffix +
           " is lost unwritten (Not a directory): the engine ends before it could be written\n";
  };
  const Case cases[] = {
      {"the folder lies beneath a file",
       [&](const std::string& bad) {
         makeFile(bad);
         return bad + "/out";
       },
       [&](const std::string& bad) {
         const std::string folder = bad + "/out";
         return "Month folder " + month(folder) + " cannot be created: Not a directory, the " +
                "day files go to " + folder + "\n" + unwritten(folder, ".tol", "Not a directory") +
                unwritten(folder, ".dat", "Not a directory") + lost(folder, ".tol") +
                lost(folder, ".dat");
       },
       [&](const std::string& bad) { EXPECT_EQ("not a directory", readFile(bad)); }},
      {"a file takes the month folder's name",
       [&](const std::string& bad) {
         std::filesystem::create_directories(bad);
         makeFile(month(bad));
         return bad;
       },
       [&](const std::string& bad) {
         return "Month folder " + month(bad) + " cannot be created: Not a directory, the day " +
                "files go to " + bad + "\n";
       },
       [&](const std::string& bad) {
         EXPECT_EQ(kReport, readFile(bad + "/brk1_2012_03_07_TolmoT.tol"));
         EXPECT_EQ(kData, readFile(bad + "/brk1_2012_03_07_TolmoT.dat"));
       }},
      {"the month folder is a symbolic link",
       [&](const std::string& bad) {
         std::filesystem::create_directories(bad);
         std::filesystem::create_directories(outside);
         std::filesystem::create_directory_symlink(outside, month(bad));
         return bad;
       },
       [&](const std::string& bad) {
         return "Month folder " + month(bad) + " is a symbolic link, the day files go to " + bad +
                "\n";
       },
       [&](const std::string& bad) {
         EXPECT_TRUE(listFiles(outside).empty());
         EXPECT_EQ(kReport, readFile(bad + "/brk1_2012_03_07_TolmoT.tol"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    out_.str("");
    const std::string bad = root_ + "/bad";
    const std::string good = root_ + "/good";
    writeDayInto({c.prepare(bad), good});
    EXPECT_EQ(c.lines(bad), out_.str());
    c.check(bad);
    EXPECT_EQ(kReport, readFile(stem(good) + ".tol"));
    EXPECT_EQ(kData, readFile(stem(good) + ".dat"));
  }
}

// A full device: the file that cannot take its bytes is named once with the error and leaves
// no temporary file; tried again while the device is full it stays quiet, and once there is
// room it is written whole. Needs root to mount a small memory file system.
TEST_F(DayFilesTest, AFullDeviceIsNamedAndTheFileWrittenWholeOnALaterTry) {
  const std::string small = root_ + "/small";
  std::filesystem::create_directories(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "a 64 KiB memory file system cannot be mounted here (needs root): "
                 << std::strerror(errno);
  }
  const std::string blocks(200 * 1024, 'x');
  DayFiles files({small, root_ + "/good"}, out_);
  files.openDay(calendar(2012, 3, 7, 10), kHead7);
  files.append(DayFile::kData, blocks);
  files.append(DayFile::kReport, kReport);
  files.closeDay();
  const std::string full = out_.str();
  const std::vector<std::string> left = listFiles(small);
  out_.str("");
  files.retryPending();
  const std::string still_full = out_.str();
  const std::size_t pending = files.pendingCount();
  const bool grown = mount("tmpfs", small.c_str(), "tmpfs", MS_REMOUNT, "size=1m") == 0;
  const int grow_error = errno;
  files.retryPending();
  const std::string data = readFile(stem(small) + ".dat");
  umount(small.c_str());

  EXPECT_EQ("Day file " + stem(small) + ".dat cannot be written: No space left on device; it " +
                "is tried again later\n" + "Day file " + stem(small) +
                ".dat written on a later try\n",
            full + still_full + out_.str());
  EXPECT_EQ(std::vector<std::string>{"brk1_2012_03/brk1_2012_03_07_TolmoT.tol"}, left);
  EXPECT_EQ(1u, pending);
  ASSERT_TRUE(grown) << std::strerror(grow_error);
  EXPECT_TRUE(kHead7 + blocks == data) << data.size() << " bytes";
  EXPECT_EQ(0u, files.pendingCount());
  EXPECT_EQ(kHead7 + blocks, readFile(stem(root_ + "/good") + ".dat"));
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

// The same day files through a file system in memory, where any operation can fail or crash.
class DayFilesInMemoryTest : public ::testing::Test {
 protected:
  // The four day files of 7 March in the folders "a" and "b", and their bytes.
  const std::vector<std::pair<std::string, std::string>> whole_ = {
      {"a/brk1_2012_03/brk1_2012_03_07_TolmoT.dat", kData},
      {"a/brk1_2012_03/brk1_2012_03_07_TolmoT.tol", kReport},
      {"b/brk1_2012_03/brk1_2012_03_07_TolmoT.dat", kData},
      {"b/brk1_2012_03/brk1_2012_03_07_TolmoT.tol", kReport}};

  std::vector<std::string> wholeNames() const {
    std::vector<std::string> names;
    for (const auto& file : whole_) names.push_back(file.first);
    return names;
  }
  // Each day file at its name is whole; true when all four are there.
  bool expectWholeOrMissing(const MemoryFileSystem& files) {
    bool all = true;
    for (const auto& [name, bytes] : whole_) {
      if (files.kind(name) == EntryKind::kNone) {
        all = false;
      } else {
        EXPECT_EQ(bytes, files.file(name)) << name << " is there in part";
      }
    }
    return all;
  }
  static std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++found;
    }
    return found;
  }
};

// A disk full from operation k of the day's writing to its end, for every k: each failed file
// is named once and none is there in part; when room is back, one retry writes them all whole
// in their month folders, one line each, and leaves nothing else.
TEST_F(DayFilesInMemoryTest, ADiskFullForAWhileLeavesFilesPendingUntilARetryWritesThemWhole) {
  MemoryFileSystem counting;
  std::ostringstream quiet;
  DayFiles counted({"a", "b"}, quiet, counting);
  writeDay(counted);
  const int operations = counting.operations();
  ASSERT_EQ(wholeNames(), counting.files());

  for (int k = 1; k <= operations; ++k) {
    SCOPED_TRACE("full from operation " + std::to_string(k));
    MemoryFileSystem disk;
    std::ostringstream said;
    DayFiles files({"a", "b"}, said, disk);
    disk.fillDisk(k, 1 << 30);
    writeDay(files);
    expectWholeOrMissing(disk);
    const std::size_t failed = count(said.str(), "cannot be written: No space left on device");
    EXPECT_EQ(files.pendingCount(), failed) << said.str();

    said.str("");
    files.retryPending();  // still full
    EXPECT_EQ("", said.str());
    EXPECT_EQ(failed, files.pendingCount());

    disk.fillDisk(0, -1);
    files.retryPending();
    EXPECT_TRUE(expectWholeOrMissing(disk));
    EXPECT_EQ(wholeNames(), disk.files()) << "no temporary file, no numbered copy";
    EXPECT_EQ(failed, count(said.str(), " written on a later try\n")) << said.str();
    EXPECT_EQ(0u, files.pendingCount());
  }
}

// The engine killed at every operation of the day's writing in turn: each day file is at its
// name whole or not at all, never in part. The restarted engine writes the day again (as the
// recovery does): then every file is there whole, once, without a line.
TEST_F(DayFilesInMemoryTest, ACrashAtAnyOperationLeavesADaysNameWithoutOrWithTheWholeFile) {
  MemoryFileSystem counting;
  std::ostringstream quiet;
  DayFiles counted({"a", "b"}, quiet, counting);
  writeDay(counted);
  const int operations = counting.operations();

  for (int k = 1; k <= operations; ++k) {
    SCOPED_TRACE("crash at operation " + std::to_string(k));
    MemoryFileSystem disk;
    std::ostringstream said;
    disk.crashAt(k);
    {
      DayFiles files({"a", "b"}, said, disk);
      EXPECT_THROW(writeDay(files), test::Crash);
    }
    disk.restart();
    expectWholeOrMissing(disk);
    const std::vector<std::string> names = wholeNames();
    for (const std::string& name : disk.files()) {  // day files, or their temporary names
      const bool temporary = name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
      const std::string day_name = temporary ? name.substr(0, name.size() - 4) : name;
      EXPECT_NE(names.end(), std::find(names.begin(), names.end(), day_name)) << name;
    }

    std::ostringstream again;
    DayFiles restarted({"a", "b"}, again, disk);
    writeDay(restarted);
    EXPECT_TRUE(expectWholeOrMissing(disk));
    EXPECT_EQ(wholeNames(), disk.files());
    EXPECT_EQ("", again.str());
  }
}

// A folder that stays unwritable would keep every day in memory: the files of at most seven
// days wait, and the oldest day's are given up, one line each.
TEST_F(DayFilesInMemoryTest, PendingFilesOfMoreThanSevenDaysAreGivenUpOldestFirst) {
  MemoryFileSystem disk;
  std::ostringstream said;
  DayFiles files({"out"}, said, disk);
  disk.fillDisk(1, 1 << 30);
  for (int day = 1; day <= 8; ++day) {
    files.openDay(calendar(2012, 3, day, 12), "0" + std::to_string(day) + ".03.2012");
    files.append(DayFile::kReport, "day " + std::to_string(day) + "\n");
    files.closeDay();
  }
  const std::string given_up =
      "is given up unwritten (No space left on device): at most 7 days "
      "wait to be written again\n";
  const std::string lines = said.str();
  const std::string last = "Day file out/brk1_2012_03/brk1_2012_03_01_TolmoT.tol " + given_up +
                           "Day file out/brk1_2012_03/brk1_2012_03_01_TolmoT.dat " + given_up;
  EXPECT_EQ(8u * 2 + 2, count(lines, "\n")) << lines;  // two per day, then
  ASSERT_GE(lines.size(), last.size());
  EXPECT_EQ(last, lines.substr(lines.size() - last.size())) << lines;
  EXPECT_EQ(14u, files.pendingCount());

  disk.fillDisk(0, -1);
  files.retryPending();
  EXPECT_EQ(14u, disk.files().size());
  EXPECT_EQ(EntryKind::kNone, disk.kind("out/brk1_2012_03/brk1_2012_03_01_TolmoT.tol"));
  EXPECT_EQ("day 8\n", disk.file("out/brk1_2012_03/brk1_2012_03_08_TolmoT.tol"));
  EXPECT_EQ("02.03.2012", disk.file("out/brk1_2012_03/brk1_2012_03_02_TolmoT.dat"));
}

// Each closing that writes a file names the files it wrote with their sizes, in folder order:
// a numbered copy by its own name, a file that failed not at all; a closing that writes no
// file names nothing.
TEST_F(DayFilesInMemoryTest, EachClosingNamesTheFilesItWroteWithTheirSizes) {
  MemoryFileSystem disk;
  disk.plantFile("b/brk1_2012_03/brk1_2012_03_07_TolmoT.tol", "other data\n");
  disk.plantFile("c", "a file where a folder should be");
  std::ostringstream said;
  DayFiles files({"a", "b", "c"}, said, disk);
  std::vector<std::string> closings;
  files.setDayClosed([&closings](const tm& date, const std::vector<WrittenDayFile>& written) {
    std::string text = std::to_string(date.tm_mday) + ".";
    for (const WrittenDayFile& file : written) {
      text += " " + file.path + " " + std::to_string(file.bytes);
    }
    closings.push_back(text);
  });
  writeDay(files);
  disk.fillDisk(disk.operations() + 1, 1 << 30);
  files.openDay(calendar(2012, 3, 8), "08.03.2012");
  files.closeDay();
  EXPECT_EQ(std::vector<std::string>{"7. a/brk1_2012_03/brk1_2012_03_07_TolmoT.tol 7 "
                                     "a/brk1_2012_03/brk1_2012_03_07_TolmoT.dat 16 "
                                     "b/brk1_2012_03/brk1_2012_03_07_TolmoT.tol.1 7 "
                                     "b/brk1_2012_03/brk1_2012_03_07_TolmoT.dat 16"},
            closings)
      << said.str();
  EXPECT_EQ(2u + 6u, files.pendingCount()) << "c's of the 7th, all of the 8th";
}

}  // namespace
}  // namespace tolmo
