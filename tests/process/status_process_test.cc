// The built engine's status files on a few records through the real queues: written after the
// first record, and at the end with the records taken and the last record's time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "tests/process/process_harness.h"
#include "tests/support/json_member.h"

namespace tolmo {
namespace {

constexpr long kMarch7At5 = 1331096400;  // 2012-03-07 05:00:00 UTC
constexpr double kWait = 10.0;           // upper bound of every wait, seconds

std::string member(const std::string& json, const std::string& name) {
  return test::jsonMember(json, name);
}

class StatusProcessTest : public ProgramTest {
 protected:
  void TearDown() override {
    if (pid_ > 0) waitForExit(pid_, 0);
    ProgramTest::TearDown();
  }
  // The engine's settings with the given live interval.
  void writeSettings(const char* interval) {
    std::ofstream(work_ + "/settings.xml")
        << "<Settings><Common><StationPrefix>brk</StationPrefix><BlockNo>1</BlockNo>"
           "<EmulationMode>0</EmulationMode><VerifyMode>0</VerifyMode><AddMode>0</AddMode>"
           "</Common><Tolmo_T><Program><SecondAngle>0</SecondAngle><BaseFunc20>1</BaseFunc20>"
           "<LiveInterval>"
        << interval << "</LiveInterval></Program></Tolmo_T></Settings>";
  }
  void start() {
    log_ = work_ + "/engine.log";
    pid_ = startProgram(ENGINE_PATH, {"out"}, work_, log_);
    ASSERT_TRUE(waitForText(log_, "Output_provider: mq_open success", kWait)) << readFile(log_);
  }
  int terminate() {
    kill(pid_, SIGTERM);
    const int status = waitForExit(pid_, kWait);
    pid_ = 0;
    return status;
  }

  std::string log_;
  pid_t pid_ = 0;
};

// Four records with a live interval of one second: the first is in status.json at once; the
// engine's end writes all four, the last one's time, when it arrived, and the recovery on.
TEST_F(StatusProcessTest, StatusTellsTheRecordsTakenAndTheLastRecordsTime) {
  writeSettings("1");
  const time_t before = std::time(nullptr);
  QueuePeer peer;
  start();
  const std::string json = work_ + "/out/status.json";
  peer.send(makeInput(kMarch7At5, 0, 0));
  ASSERT_TRUE(waitForText(json, "\"records_taken\": 1,", kWait)) << readFile(json);
  EXPECT_EQ("1331096400", member(readFile(json), "last_record_time"));
  for (int i = 1; i < 4; ++i) peer.send(makeInput(kMarch7At5 + i, 0, 0));
  CTolmoOutput output{};
  for (int i = 1; i < 4; ++i) ASSERT_TRUE(peer.receive(output, kWait)) << "output " << i;
  const int status = terminate();
  const time_t after = std::time(nullptr);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << readFile(log_);

  const std::string text = readFile(json);
  EXPECT_EQ("4", member(text, "records_taken")) << text;
  EXPECT_EQ("1331096403", member(text, "last_record_time")) << text;
  const double arrival = std::atof(member(text, "last_record_arrival_time").c_str());
  EXPECT_LE(static_cast<double>(before), arrival) << text;
  EXPECT_GE(static_cast<double>(after) + 1, arrival) << text;
  EXPECT_EQ("\"on\"", member(text, "recovery"));
  EXPECT_EQ("0", member(text, "warnings"));
  const std::string metrics = readFile(work_ + "/out/tolmo.prom");
  EXPECT_NE(std::string::npos, metrics.find("\ntolmo_records_total 4\n")) << metrics;
  EXPECT_NE(std::string::npos, metrics.find("\ntolmo_last_record_timestamp_seconds 1331096403\n"))
      << metrics;

  // 0644 narrowed by the umask, and no temporary file left.
  const mode_t mask = umask(0);
  umask(mask);
  for (const char* name : {"status.json", "tolmo.prom"}) {
    struct stat info {};
    ASSERT_EQ(0, stat((work_ + "/out/" + name).c_str(), &info)) << name;
    EXPECT_EQ(0644 & ~mask, info.st_mode & 07777) << name;
  }
  for (const std::string& file : listFiles(work_ + "/out")) {
    EXPECT_EQ(std::string::npos, file.find(".tmp")) << file;
  }
}

// LiveInterval 0: no status file at all.
TEST_F(StatusProcessTest, IntervalZeroWritesNoStatusFile) {
  writeSettings("0");
  QueuePeer peer;
  start();
  for (int i = 0; i < 3; ++i) peer.send(makeInput(kMarch7At5 + i, 0, 0));
  CTolmoOutput output{};
  for (int i = 1; i < 3; ++i) ASSERT_TRUE(peer.receive(output, kWait)) << "output " << i;
  terminate();
  EXPECT_FALSE(fileExists(work_ + "/out/status.json"));
  EXPECT_FALSE(fileExists(work_ + "/out/tolmo.prom"));
  EXPECT_TRUE(fileExists(work_ + "/out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat"));
}

// While the day runs, the running-day files are written once the live interval has passed: the
// day-data file reads as a whole day-data file, and holds what the day's own file holds when
// the engine stops after the same records; then the running files are gone.
TEST_F(StatusProcessTest, RunningDayFilesShowTheDaySoFar) {
  writeSettings("1");
  QueuePeer peer;
  start();
  const std::string stem = work_ + "/out/brk1_2012_03/brk1_2012_03_07_TolmoT";
  for (int i = 0; i < 3; ++i) peer.send(makeInput(kMarch7At5 + i, 0, 0));
  CTolmoOutput output{};
  for (int i = 1; i < 3; ++i) ASSERT_TRUE(peer.receive(output, kWait)) << "output " << i;
  ASSERT_TRUE(waitForText(work_ + "/out/status.json", "\"records_taken\": 1,", kWait));
  struct timespec second {
    1, 100000000
  };
  nanosleep(&second, nullptr);  // the live interval passes
  peer.send(makeInput(kMarch7At5 + 3, 0, 0));
  ASSERT_TRUE(peer.receive(output, kWait));
  ASSERT_TRUE(waitForText(stem + ".running.dat", "07.03.2012", kWait)) << readFile(log_);
  ASSERT_TRUE(waitForText(work_ + "/out/status.json", "\"records_taken\": 4,", kWait));
  const std::string running = readFile(stem + ".running.dat");
  const std::string running_report = readFile(stem + ".running.tol");

  const std::string summary = work_ + "/summary.txt";
  const pid_t reader =
      startProgram(DAYFILE_READER_PATH, {"--summary", stem + ".running.dat"}, work_, summary);
  const int read = waitForExit(reader, kWait);
  EXPECT_TRUE(WIFEXITED(read) && WEXITSTATUS(read) == 0) << readFile(summary);

  terminate();
  EXPECT_EQ(running, readFile(stem + ".dat"));
  EXPECT_EQ(running_report, readFile(stem + ".tol"));
  EXPECT_FALSE(fileExists(stem + ".running.dat"));
  EXPECT_FALSE(fileExists(stem + ".running.tol"));
}

}  // namespace
}  // namespace tolmo
