// The batch replay against a replay through the queues: the same archive gives the same day
// files, byte for byte, and the replay script offers it. Odd archive files and an output folder
// in use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/process/process_harness.h"

namespace tolmo {
namespace {

constexpr double kWait = 300.0;  // a sanitizer build replays slowly

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

class BatchReplayTest : public ProgramTest {
 protected:
  int run(const std::string& program, const std::vector<std::string>& args, const char* log) {
    return waitForExit(startProgram(program, args, work_, work_ + "/" + log), kWait);
  }
  // The day files below `folder`, the month folders' zone files left out.
  std::vector<std::string> dayFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& file : listFiles(work_ + "/" + folder)) {
      const bool zone = file.size() >= 5 && file.compare(file.size() - 5, 5, "/zone") == 0;
      if (file.rfind("brk1_", 0) == 0 && !zone) files.push_back(file);
    }
    return files;
  }
};

// Twenty minutes across a midnight: two days of files, each with its date, blocks and report.
TEST_F(BatchReplayTest, GivesTheDayFilesOfAReplayThroughTheQueues) {
  ASSERT_TRUE(exitedWith(
      run(MAKE_SAMPLE_ARCHIVE_PATH, {"archive", "2012-03-07T23:50:00", "1200"}, "maker.log"), 0));
  ASSERT_TRUE(exitedWith(run("/bin/bash",
                             {REPLAY_SCRIPT_PATH, "--bin", TOOLS_BIN_DIR, "--settings",
                              SETTINGS_PATH, "archive", "queues"},
                             "queues.log"),
                         0))
      << readFile(work_ + "/queues.log");
  ASSERT_TRUE(exitedWith(run("/bin/bash",
                             {REPLAY_SCRIPT_PATH, "--batch", "--bin", TOOLS_BIN_DIR, "--settings",
                              SETTINGS_PATH, "archive", "batch"},
                             "batch.log"),
                         0))
      << readFile(work_ + "/batch.log");
  EXPECT_NE(std::string::npos,
            readFile(work_ + "/batch.log").find("replay_batch: 1200 records in "))
      << readFile(work_ + "/batch.log");

  const std::vector<std::string> files = dayFiles("queues");
  ASSERT_EQ(
      (std::vector<std::string>{
          "brk1_2012_03/brk1_2012_03_07_TolmoT.dat", "brk1_2012_03/brk1_2012_03_07_TolmoT.tol",
          "brk1_2012_03/brk1_2012_03_08_TolmoT.dat", "brk1_2012_03/brk1_2012_03_08_TolmoT.tol"}),
      files);
  EXPECT_EQ(files, dayFiles("batch"));
  // Both name the zone the two days were written in (the replay runs at TZ=UTC).
  for (const char* folder : {"queues", "batch"}) {
    EXPECT_EQ("2012-03-07 UTC +00:00\n2012-03-08 UTC +00:00\n",
              readFile(work_ + "/" + folder + "/brk1_2012_03/zone"))
        << folder;
  }
  for (const std::string& file : files) {
    const std::string queued = readFile(work_ + "/queues/" + file);
    EXPECT_GT(queued.size(), 10u) << file;
    EXPECT_TRUE(queued == readFile(work_ + "/batch/" + file)) << file << " differs";
  }
}

// A FIFO among the archive files is refused by name without waiting for a writer; the other
// files are replayed, and the status (2) says that input was lost.
TEST_F(BatchReplayTest, FifoAmongTheArchiveFilesIsRefusedByName) {
  ASSERT_TRUE(exitedWith(
      run(MAKE_SAMPLE_ARCHIVE_PATH, {"archive", "2012-03-07T23:59:58", "4"}, "maker.log"), 0));
  ASSERT_EQ(0, mkfifo((work_ + "/archive/brk1_2012_03_06").c_str(), 0644));
  EXPECT_TRUE(exitedWith(run(REPLAY_BATCH_PATH, {"archive", "out"}, "batch.log"), 2));
  const std::string log = readFile(work_ + "/batch.log");
  EXPECT_NE(std::string::npos,
            log.find("Cannot open archive file archive/brk1_2012_03_06: it is a FIFO, not a "
                     "regular file\nProcess file archive/brk1_2012_03_07\n"))
      << log;
  EXPECT_EQ(
      (std::vector<std::string>{
          "brk1_2012_03/brk1_2012_03_07_TolmoT.dat", "brk1_2012_03/brk1_2012_03_07_TolmoT.tol",
          "brk1_2012_03/brk1_2012_03_08_TolmoT.dat", "brk1_2012_03/brk1_2012_03_08_TolmoT.tol"}),
      dayFiles("out"));
}

// An output folder that an engine holds is not written: the batch replay ends once it has found
// the archive files, with the engine's line and the status that nothing was replayed (1).
TEST_F(BatchReplayTest, OutputFolderInUseRefusesTheReplay) {
  ASSERT_TRUE(exitedWith(
      run(MAKE_SAMPLE_ARCHIVE_PATH, {"archive", "2012-03-07T23:59:58", "4"}, "maker.log"), 0));
  std::filesystem::create_directory(work_ + "/out");
  const std::string lock_file = work_ + "/out/tolmo_engine.lock";
  std::ofstream(lock_file) << "4242\n";
  const int holder = open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(0, flock(holder, LOCK_EX | LOCK_NB));
  EXPECT_TRUE(exitedWith(run(REPLAY_BATCH_PATH, {"archive", "out"}, "batch.log"), 1));
  close(holder);
  const std::string log = readFile(work_ + "/batch.log");
  const std::string line =
      "\nOutput folder out is in use by the engine with pid 4242, this engine does not start\n";
  EXPECT_EQ(log.size() - line.size(), log.find(line)) << log;
  EXPECT_EQ(std::vector<std::string>{"tolmo_engine.lock"}, listFiles(work_ + "/out"));
}

TEST_F(BatchReplayTest, WrongArgumentsPrintTheUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"archive"}, {"archive", ""}}) {
    EXPECT_TRUE(exitedWith(run(REPLAY_BATCH_PATH, args, "usage.log"), 1)) << args.size();
    EXPECT_EQ(std::string("incorrect input parameters\nusage:\n") + REPLAY_BATCH_PATH +
                  " archive_path output_folder [output_folders]\n",
              readFile(work_ + "/usage.log"));
  }
}

}  // namespace
}  // namespace tolmo
