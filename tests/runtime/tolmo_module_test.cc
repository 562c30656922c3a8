/*
 * Exercises CTolmoModule's day files through RecordingModule, whose hooks log their calls and
 * write the module's day_content into every stream of a suffix. Each cycle sets the CReportManager
 * clock and then calls run. The first run registers a text suffix and a binary suffix, and
 * checkAndUpdateOutputPath switches to new files when the day changes. Files are named
 * prefix_YYYY_MM_DD plus the suffix and sit in a prefix_YYYY_MM directory under each folder; the
 * _x.vkplot suffix lies in the folder itself. Every test works in its own temporary directory
 * under TZ=UTC, so the times given are also the file dates.
 */
#include "engine/runtime/tolmo_module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_records.h"

namespace tolmo {

namespace {

const char kReport[] = "_TolmoT.tol";
const char kData[] = "_TolmoT.dat";
const std::ios::openmode kAppend = std::ios::out | std::ios::app;
const std::ios::openmode kTruncate = std::ios::out | std::ios::trunc;

// A module like the engine's: registers the report and data suffixes on its first run, writes
// its day content into every stream of a suffix before it is closed and again at destruction.
// Its hook calls are logged in order.
class RecordingModule : public CTolmoModule {
 public:
  RecordingModule(const std::vector<std::string>& folders, CReportManager* clock)
      : CTolmoModule(folders, clock) {}
  RecordingModule(const std::vector<std::string>& folders, CReportManager* clock,
                  std::ios::openmode text_mode, std::ios::openmode data_mode)
      : CTolmoModule(folders, clock) {
    // Set in the constructor, before run registers and opens any stream; the data streams always
    // get binary added.
    m_textOpenMode = text_mode;
    m_dataOpenMode = data_mode | std::ios::binary;
  }
  // The last day's content is written here because the base destructor can no longer reach these
  // overrides. A module that never ran registered no suffix, and getOutputStreams would throw for
  // it.
  ~RecordingModule() override {
    if (!registered_) return;
    beforeCloseFile(kReport);
    beforeCloseFile(kData);
  }

  // Registration happens once, ahead of the path check. The first record therefore opens the
  // files, and later cycles switch them only on a new day.
  int run(const CTolmoInput&, CTolmoOutput*) override {
    if (!registered_) {
      addOutputStream(kReport, false);
      addOutputStream(kData, true);
      registered_ = true;
    }
    checkAndUpdateOutputPath();
    return 0;
  }
  void beforeCloseFile(const std::string& suffix) override {
    log.push_back("before " + suffix);
    // Writes into every folder's stream of the suffix, open or not; a stream that failed to open
    // stays failed and takes nothing.
    for (std::ofstream* stream : getOutputStreams(suffix)) *stream << day_content;
  }
  void afterOpenFile(const std::string& suffix) override { log.push_back("after " + suffix); }
  void clearDayData() override {
    log.push_back("clear");
    day_content.clear();
  }

  std::vector<std::string> log;
  std::string day_content;

 private:
  bool registered_ = false;
};

// Local (UTC) calendar time as an input record's time stamp.
timespec At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // mktime reads the fields as local time, which SetUpTestSuite fixes to UTC; tm_isdst is left 0
  // by the value-initialisation.
  return timespec{mktime(&t), 0};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class TolmoModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // With TZ=UTC and tzset, mktime in At and the module's local dates agree with the UTC times
    // written in the tests.
    setenv("TZ", "UTC", 1);
    tzset();
    // umask 022 gives every test the same modes; the directory-mode test drops it to 0 for one
    // cycle and then puts it back.
    umask(022);
  }
  void SetUp() override {
    char pattern[] = "/tmp/tolmo_module_test_XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place and creates the directory; root_ keeps a
    // copy of the result.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // One engine cycle: the clock advances, then the module runs.
  void Cycle(CTolmoModule& module, const timespec& time) {
    // The clock must advance before run, because the module takes the file date from it.
    clock_.updateCurrentTime(time);
    Run(module);
  }
  // A further module running in the same cycle.
  void Run(CTolmoModule& module) {
    CTolmoInput input{};
    CTolmoOutput output{};
    module.run(input, &output);
  }
  // Leaves a regular file where a directory is expected, so mkdir at or below that path fails.
  void MakeFile(const std::string& path) { std::ofstream(path) << "not a directory"; }

  std::string root_;
  CReportManager clock_;
};

TEST_F(TolmoModuleTest, FirstRecordOpensTheDayFilesInTheMonthDirectory) {
  const std::string folder = root_ + "/data/out";  // the folder itself is created as well
  RecordingModule module({folder}, &clock_);
  umask(0);  // the directory shows the mode given to mkdir, unmasked
  Cycle(module, At(2012, 3, 7, 5, 4, 9));
  umask(022);

  EXPECT_TRUE(IsRegularFile(folder + "/brk1_2012_03/brk1_2012_03_07_TolmoT.tol"));
  EXPECT_TRUE(IsRegularFile(folder + "/brk1_2012_03/brk1_2012_03_07_TolmoT.dat"));
  struct stat info;
  ASSERT_EQ(0, stat((folder + "/brk1_2012_03").c_str(), &info));
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(0755u, info.st_mode & 07777u);
  EXPECT_EQ("brk1", module.getPrefix());
}

TEST_F(TolmoModuleTest, FirstRecordOfAprilWritesMarchThenOpensApril) {
  const std::string folder = root_;
  RecordingModule module({folder}, &clock_);
  Cycle(module, At(2012, 3, 31, 23, 59, 59));
  module.day_content = "31 March\n";
  module.log.clear();
  // Kept from before the switch, to show afterwards that switching reopens these same stream
  // objects.
  const std::vector<std::ofstream*> report_streams = module.getOutputStreams(kReport);

  Cycle(module, At(2012, 4, 1));

  // The data suffix runs its before and after hooks first, then the report suffix runs its before
  // hook. clearDayData comes last, after both suffixes have written the old content.
  const std::vector<std::string> expected_log = {"before _TolmoT.dat", "after _TolmoT.dat",
                                                 "before _TolmoT.tol", "clear"};
  EXPECT_EQ(expected_log, module.log);
  EXPECT_EQ("31 March\n", ReadFile(folder + "/brk1_2012_03/brk1_2012_03_31_TolmoT.tol"));
  EXPECT_EQ("31 March\n", ReadFile(folder + "/brk1_2012_03/brk1_2012_03_31_TolmoT.dat"));
  EXPECT_TRUE(IsRegularFile(folder + "/brk1_2012_04/brk1_2012_04_01_TolmoT.tol"));
  EXPECT_TRUE(IsRegularFile(folder + "/brk1_2012_04/brk1_2012_04_01_TolmoT.dat"));
  // The same stream objects now write into the April files.
  EXPECT_EQ(report_streams, module.getOutputStreams(kReport));
  EXPECT_TRUE(report_streams[0]->is_open());

  Cycle(module, At(2012, 4, 1, 0, 0, 1));  // same day: nothing switches
  EXPECT_EQ(expected_log, module.log);
}

TEST_F(TolmoModuleTest, EachFolderGetsTheOldDayOnceAndTheNewDayNothingOfIt) {
  const std::vector<std::string> folders = {root_ + "/a", root_ + "/b"};
  {
    RecordingModule module(folders, &clock_);
    // day_content is set only after the first cycle, and the second cycle on the same day switches
    // nothing. Day 7's content therefore reaches the day-7 files only at the switch to day 8.
    Cycle(module, At(2012, 3, 7, 10));
    module.day_content = "day 7\n";
    Cycle(module, At(2012, 3, 7, 23, 59, 59));
    Cycle(module, At(2012, 3, 8));
    // After the clear the content is exactly "day 8\n", which the destructor writes into the day-8
    // files.
    module.day_content += "day 8\n";  // the change of day cleared "day 7"
  }
  for (const std::string& folder : folders) {
    for (const char* suffix : {kReport, kData}) {
      const std::string month = folder + "/brk1_2012_03/brk1_2012_03_0";
      EXPECT_EQ("day 7\n", ReadFile(month + "7" + suffix)) << folder << " " << suffix;
      EXPECT_EQ("day 8\n", ReadFile(month + "8" + suffix)) << folder << " " << suffix;
    }
  }
}

TEST_F(TolmoModuleTest, RestartOnTheSameDayAppendsTextAndTruncatesData) {
  for (const char* content : {"first run\n", "second run\n"}) {
    clock_ = CReportManager();  // every engine start has a fresh clock
    RecordingModule module({root_}, &clock_);
    Cycle(module, At(2012, 3, 7, 10));
    // The content reaches the files only through the destructor at the end of each pass. The
    // second start reopens the same day's files, appending to the report and truncating the data
    // by the default modes.
    module.day_content = content;
  }
  const std::string stem = root_ + "/brk1_2012_03/brk1_2012_03_07";
  EXPECT_EQ("first run\nsecond run\n", ReadFile(stem + kReport));
  EXPECT_EQ("second run\n", ReadFile(stem + kData));
}

// Two modules share the day files: the first truncates, the second appends; each is destroyed
// in the engine's module order, so after a restart on the same day the files again hold the
// first module's content followed by the second's.
TEST_F(TolmoModuleTest, SharedDayFilesStartOverAfterARestart) {
  for (const char* run : {"1", "2"}) {
    clock_ = CReportManager();
    auto truncating = std::make_unique<RecordingModule>(std::vector<std::string>{root_}, &clock_,
                                                        kTruncate, kTruncate);
    auto appending = std::make_unique<RecordingModule>(std::vector<std::string>{root_}, &clock_,
                                                       kAppend, kAppend);
    // The truncating module opens first and the appending one afterwards. The second pass's
    // truncation therefore clears the first pass's content before the appending stream opens at
    // the file's end.
    Cycle(*truncating, At(2012, 3, 7, 10));
    Run(*appending);
    truncating->day_content = std::string("truncating ") + run + "\n";
    appending->day_content = std::string("appending ") + run + "\n";
    // Resetting the truncating module first puts its line at the start of the file before the
    // appending module adds its own; the expected content rests on this order.
    truncating.reset();
    appending.reset();
  }
  const std::string stem = root_ + "/brk1_2012_03/brk1_2012_03_07";
  for (const char* suffix : {kReport, kData}) {
    EXPECT_EQ("truncating 2\nappending 2\n", ReadFile(stem + suffix)) << suffix;
  }
}

TEST_F(TolmoModuleTest, FolderThatCannotBeCreatedLeavesItsStreamFailed) {
  MakeFile(root_ + "/afile");
  const std::string bad = root_ + "/afile/out";  // mkdir fails beneath a file, even for root
  RecordingModule module({bad, root_}, &clock_);
  Cycle(module, At(2012, 3, 7, 10));
  module.day_content = "day 7\n";

  const std::vector<std::ofstream*> streams = module.getOutputStreams(kReport);
  ASSERT_EQ(2u, streams.size());
  // The folder that could not be made leaves its stream closed and failed, while the next folder
  // still opens its own stream.
  EXPECT_FALSE(streams[0]->is_open());
  EXPECT_TRUE(streams[0]->fail());
  EXPECT_TRUE(streams[1]->is_open());

  Cycle(module, At(2012, 3, 8));
  // The failed stream stays closed across the day change, and the good folder still receives day
  // 7's content.
  EXPECT_FALSE(streams[0]->is_open());
  EXPECT_EQ("day 7\n", ReadFile(root_ + "/brk1_2012_03/brk1_2012_03_07_TolmoT.tol"));
  EXPECT_TRUE(IsRegularFile(root_ + "/afile"));
}

TEST_F(TolmoModuleTest, NoBeforeCloseHookWhenNoStreamOfTheSuffixIsOpen) {
  MakeFile(root_ + "/afile");
  RecordingModule module({root_ + "/afile/out"}, &clock_);
  Cycle(module, At(2012, 3, 7, 10));
  module.log.clear();

  Cycle(module, At(2012, 3, 8));

  // With no stream of either suffix open, both before hooks are skipped; the data suffix's after
  // hook and the clear still run.
  const std::vector<std::string> expected_log = {"after _TolmoT.dat", "clear"};
  EXPECT_EQ(expected_log, module.log);
}

TEST_F(TolmoModuleTest, MonthDirectoryThatCannotBeCreatedSendsTheFileToTheFolder) {
  MakeFile(root_ + "/brk1_2012_03");  // a file takes the month directory's name
  RecordingModule module({root_}, &clock_);
  Cycle(module, At(2012, 3, 7, 10));

  EXPECT_TRUE(IsRegularFile(root_ + "/brk1_2012_03_07_TolmoT.tol"));
  EXPECT_TRUE(IsRegularFile(root_ + "/brk1_2012_03_07_TolmoT.dat"));
}

TEST_F(TolmoModuleTest, PlotFileLiesDirectlyInTheFolder) {
  RecordingModule module({root_}, &clock_);
  clock_.updateCurrentTime(At(2012, 3, 7, 10));
  // addOutputStream opens the file at once, without run, for the clock's current day.
  module.addOutputStream("_x.vkplot", false);
  EXPECT_TRUE(IsRegularFile(root_ + "/brk1_2012_03_07_x.vkplot"));
  EXPECT_FALSE(isDirExist(root_ + "/brk1_2012_03"));

  clock_.updateCurrentTime(At(2012, 3, 8));
  // switchOutputFiles is called directly and keeps the order before, after, clear. This module
  // never ran, so its destructor writes nothing.
  module.switchOutputFiles();
  EXPECT_TRUE(IsRegularFile(root_ + "/brk1_2012_03_08_x.vkplot"));
  const std::vector<std::string> expected_log = {"before _x.vkplot", "after _x.vkplot", "clear"};
  EXPECT_EQ(expected_log, module.log);
}

TEST_F(TolmoModuleTest, RegistrationHappensOncePerSuffix) {
  RecordingModule module({root_ + "/a", root_ + "/b"}, &clock_);
  clock_.updateCurrentTime(At(2012, 3, 7, 10));
  // A suffix that was never registered has no entry, and getOutputStreams throws std::out_of_range
  // rather than returning an empty list.
  EXPECT_THROW(module.getOutputStreams(kReport), std::out_of_range);

  module.addOutputStream(kReport, true);
  const std::vector<std::ofstream*> first = module.getOutputStreams(kReport);
  EXPECT_EQ(2u, first.size());
  // Registering the same suffix again keeps the first streams and logs no second after hook.
  module.addOutputStream(kReport, true);

  EXPECT_EQ(first, module.getOutputStreams(kReport));
  EXPECT_EQ(std::vector<std::string>{"after _TolmoT.tol"}, module.log);
  EXPECT_THROW(module.getOutputStreams(kData), std::out_of_range);
}

TEST_F(TolmoModuleTest, ClosingWritesOutWithoutHooks) {
  const std::string stem = root_ + "/brk1_2012_03/brk1_2012_03_07";
  {
    RecordingModule module({root_}, &clock_);
    Cycle(module, At(2012, 3, 7, 10));
    module.log.clear();
    *module.getOutputStreams(kData)[0] << "data";
    // closeOutputStreams flushes what was written and closes the streams without calling any hook.
    module.closeOutputStreams();
    EXPECT_FALSE(module.getOutputStreams(kData)[0]->is_open());
    EXPECT_TRUE(module.log.empty());
    EXPECT_EQ("data", ReadFile(stem + kData));
  }
  {
    std::unique_ptr<CTolmoModule> module =
        std::make_unique<RecordingModule>(std::vector<std::string>{root_}, &clock_);
    Cycle(*module, At(2012, 3, 7, 11));
    *module->getOutputStreams(kReport)[0] << "report";
    // The destructor is virtual, so deleting through the base pointer still runs RecordingModule's
    // destructor, and "report" reaches the file.
    module.reset();  // deleted through the base, as the engine's module list does
  }
  EXPECT_EQ("report", ReadFile(stem + kReport));
}

TEST_F(TolmoModuleTest, MakePathCreatesMissingParents) {
  MakeFile(root_ + "/afile");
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
    // makePath creates each missing parent and reports success only when the path ends as a
    // directory; isDirExist must agree in every case.
    EXPECT_EQ(c.made, makePath(path)) << path;
    EXPECT_EQ(c.made, isDirExist(path)) << path;
  }
}

}  // namespace

}  // namespace tolmo
