// The engine killed without warning and started again: the day files it finally writes are the
// ones of a run that was never interrupted, and what an interrupted run had written is never
// destroyed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "engine/runtime/time_zone.h"
#include "tests/process/demo_plant.h"
#include "tests/process/process_harness.h"
#include "tests/support/calendar.h"

namespace tolmo {
namespace {

constexpr double kWait = 20.0;  // upper bound of every wait, seconds
const time_t kFirst = test::utcSeconds(2012, 3, 7, 22, 59, 0);
constexpr int kRecords = 70 * 60;  // to 2012-03-08 00:08:59: a full hour and a midnight
const char kDays[][3] = {"07", "08"};

// Seconds since 1970 of a report time "YYYY.MM.DD_hh:mm:ss" (UTC).
time_t reportSeconds(const std::string& text) {
  int year, month, day, hour, minute, second;
  if (std::sscanf(text.c_str(), "%4d.%2d.%2d_%2d:%2d:%2d", &year, &month, &day, &hour, &minute,
                  &second) != 6) {
    return -1;
  }
  return test::utcSeconds(year, month, day, hour, minute, second);
}

class RecoveryProcessTest : public ProgramTest {
 protected:
  void TearDown() override {
    if (pid_ > 0) waitForExit(pid_, 0);
    ProgramTest::TearDown();
  }

  // Starts the engine on `folder` with a log of its own; false when it did not open its queues.
  bool start(const std::string& folder) {
    log_ = work_ + "/engine" + std::to_string(++starts_) + ".log";
    pid_ = startProgram(ENGINE_PATH, {folder}, work_, log_);
    return waitForText(log_, "Output_provider: mq_open success", kWait);
  }
  // The index of the first record the started engine has not taken yet: the one after the
  // records its saved state holds, or 0 when it starts afresh.
  int resumeIndex() {
    const std::string log = readFile(log_);
    const std::string said = "holds the records up to ";
    const std::size_t at = log.find(said);
    if (at == std::string::npos) return 0;
    return static_cast<int>(reportSeconds(log.substr(at + said.size(), 19)) - kFirst) + 1;
  }
  // Sends records [from, to) and takes their outputs; stops early, killing the engine, once the
  // output of record `kill_after` has arrived. Returns the next record to send.
  int feed(QueuePeer& peer, int from, int to, int kill_after) {
    CTolmoOutput output{};
    for (int i = from; i < to; ++i) {
      peer.send(plantAt(kFirst + i));
      while (peer.receive(output, 0.0)) {
        if (output.time.tv_sec - kFirst >= kill_after) {
          kill(pid_, SIGKILL);
          waitForExit(pid_, kWait);
          pid_ = 0;
          return i + 1;
        }
      }
    }
    return to;
  }
  void finish(QueuePeer& peer) {
    CTolmoOutput output{};
    while (peer.receive(output, 2.0) && output.time.tv_sec < kFirst + kRecords - 1) {
    }
    kill(pid_, SIGTERM);
    const int status = waitForExit(pid_, kWait);
    pid_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << readFile(log_);
  }
  std::string dayFile(const std::string& folder, const char* day, const char* suffix) {
    return folder + "/brk1_2012_03/brk1_2012_03_" + day + "_TolmoT" + suffix;
  }

  std::string log_;
  pid_t pid_ = 0;
  int starts_ = 0;
};

// Twenty kills: at random records, when the output of the record before the full hour
// (23:00:00, a checkpoint) and before midnight (the change of day: the 7th's files are written,
// then a checkpoint) has arrived, and twice right after a restart (while the saved state is
// loaded and its journal run again). After each kill the engine's backlog in the queue is
// dropped and the records are sent again from the one after what its saved state holds.
TEST_F(RecoveryProcessTest, KilledTwentyTimesTheDayFilesEqualAnUninterruptedRun) {
  const std::string whole = work_ + "/whole";
  const std::string killed = work_ + "/killed";
  {
    QueuePeer peer;
    ASSERT_TRUE(start(whole)) << readFile(log_);
    feed(peer, 0, kRecords, kRecords);
    finish(peer);
  }

  // One kill in each twentieth of the records, at least 15 records from the twentieth's ends
  // (the outputs lag the inputs by up to ten records), where each moment falls at random.
  std::mt19937 random(std::random_device{}());
  std::vector<int> kills;
  constexpr int kKills = 20;
  constexpr int kPart = kRecords / kKills;
  for (int part = 0; part < kKills; ++part) {
    const int begin = part * kPart;
    if (begin <= 59 && 59 < begin + kPart) {
      kills.push_back(59);  // the output of 22:59:59
    } else if (begin <= 3659 && 3659 < begin + kPart) {
      kills.push_back(3659);  // the output of 23:59:59 of the 7th
    } else {
      kills.push_back(std::uniform_int_distribution<int>(begin + 15, begin + kPart - 15)(random));
    }
  }
  QueuePeer peer;
  int next = 0;
  int restarts = 0;
  for (int kill_after : kills) {
    if (pid_ == 0) {
      ASSERT_TRUE(start(killed)) << readFile(log_);
      next = resumeIndex();
    }
    if (kill_after < next) continue;  // already past it
    if (restarts == 3 || restarts == 9) {
      // Killed while it starts from the saved state: right after the first record arrives.
      peer.send(plantAt(kFirst + next));
      usleep(2000);
      kill(pid_, SIGKILL);
      waitForExit(pid_, kWait);
      pid_ = 0;
    } else {
      next = feed(peer, next, kRecords, kill_after);
    }
    ++restarts;
    peer.drainInput();
  }
  if (pid_ == 0) {
    ASSERT_TRUE(start(killed)) << readFile(log_);
    next = resumeIndex();
  }
  feed(peer, next, kRecords, kRecords);
  finish(peer);

  EXPECT_EQ(kKills, restarts);
  for (const char* day : kDays) {
    for (const char* suffix : {".tol", ".dat"}) {
      const std::string expected = readFile(dayFile(whole, day, suffix));
      EXPECT_FALSE(expected.empty()) << day << suffix;
      EXPECT_TRUE(expected == readFile(dayFile(killed, day, suffix)))
          << "the " << day << suffix << " differs from the uninterrupted run's";
    }
  }
}

// With <Recovery>0</Recovery> (batch replays) the engine keeps no saved state and no journal:
// only its day files are left, the folder's lock file and the status files.
TEST_F(RecoveryProcessTest, SwitchedOffLeavesNoSavedState) {
  std::ofstream(work_ + "/settings.xml")
      << "<Settings><Common><StationPrefix>brk</StationPrefix><BlockNo>1</BlockNo>"
         "<EmulationMode>0</EmulationMode><VerifyMode>0</VerifyMode><AddMode>0</AddMode>"
         "</Common><Tolmo_T><Program><SecondAngle>0</SecondAngle><BaseFunc20>1</BaseFunc20>"
         "<Recovery>0</Recovery></Program></Tolmo_T></Settings>";
  QueuePeer peer;
  const std::string folder = work_ + "/out";
  ASSERT_TRUE(start(folder)) << readFile(log_);
  feed(peer, 0, 3, 3);
  CTolmoOutput output{};
  ASSERT_TRUE(peer.receive(output, kWait));
  kill(pid_, SIGTERM);
  waitForExit(pid_, kWait);
  pid_ = 0;
  EXPECT_EQ(
      (std::vector<std::string>{"brk1_2012_03/brk1_2012_03_07_TolmoT.dat",
                                "brk1_2012_03/brk1_2012_03_07_TolmoT.tol", "brk1_2012_03/zone",
                                "status.json", "tolmo.prom", "tolmo_engine.lock"}),
      listFiles(folder));
}

// The engine's days come from the local zone; one with daylight saving is named at start.
TEST_F(RecoveryProcessTest, ZoneWithDaylightSavingIsNamedAtStart) {
  if (!fileExists("/usr/share/zoneinfo/Europe/Berlin")) {
    GTEST_SKIP() << "no zone file for Europe/Berlin on this machine";
  }
  setenv("TZ", "Europe/Berlin", 1);
  const bool started = start(work_ + "/out");
  setenv("TZ", "UTC", 1);
  ASSERT_TRUE(started) << readFile(log_);
  EXPECT_NE(std::string::npos, readFile(log_).find(std::string(kDaylightSavingWarning) + "\n"));
}

}  // namespace
}  // namespace tolmo
