// The built engine as a process against the real queues: what reaches the output queue, how
// it ends, and the day files its modules leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/runtime/channel_table.h"
#include "tests/process/process_harness.h"

namespace tolmo {

namespace {

constexpr long kMarch7At5 = 1331096400;   // 2012-03-07 05:00:00 UTC
constexpr long kMarch7Last = 1331164799;  // 2012-03-07 23:59:59 UTC
constexpr double kWait = 10.0;            // upper bound of every wait, seconds

// The engine's days are those of the process zone; the record times here are UTC.
class EngineProcessTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    log_ = work_ + "/engine.log";
  }
  void TearDown() override {
    if (pid_ > 0) waitForExit(pid_, 0);
    ProgramTest::TearDown();
  }

  // Starts `program` on the given output folders (relative to the work folder) and waits
  // until both of its queues are open.
  void start(const char* program, const std::vector<std::string>& folders) {
    pid_ = startProgram(program, folders, work_, log_);
    ASSERT_TRUE(waitForText(log_, "Output_provider: mq_open success", kWait)) << readFile(log_);
  }
  int terminate() {
    kill(pid_, SIGTERM);
    return finish();
  }
  int finish() {
    const int status = waitForExit(pid_, kWait);
    pid_ = 0;
    return status;
  }
  std::string dayFile(const std::string& folder, const char* suffix) {
    return work_ + "/" + folder + "/brk1_2012_03/brk1_2012_03_07" + suffix;
  }

  std::string log_;
  pid_t pid_ = 0;
};

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

const char kInterruptLines[] =
    "\n\ninterrupt received\nwriting data to report before exiting, please wait\n";
const char kInterruptEnd[] =
    "Engine ends: interrupt received, the running day is written (exit status 1)\n";

// True when the engine's output ends with `lines`.
bool endsWith(const std::string& log, const std::string& lines) {
  return log.size() >= lines.size() &&
         log.compare(log.size() - lines.size(), lines.size(), lines) == 0;
}

// No output folder, or an empty folder name (which would mean the file-system root).
TEST_F(EngineProcessTest, WithoutUsableArgumentsPrintsUsage) {
  const std::vector<std::string> cases[] = {{}, {""}, {"out", ""}};
  for (const std::vector<std::string>& arguments : cases) {
    pid_ = startProgram(ENGINE_PATH, arguments, work_, log_);
    EXPECT_TRUE(exitedWith(finish(), 1)) << arguments.size() << " arguments";
    EXPECT_EQ(std::string("incorrect input parameters\nusage:\n") + ENGINE_PATH +
                  " [output_folders]\n" + ENGINE_PATH +
                  " output_folder [output_folder ...]: at least one output folder is required\n",
              readFile(log_))
        << arguments.size() << " arguments";
  }
  EXPECT_EQ(std::vector<std::string>{"engine.log"}, listFiles(work_));
}

// Given N input records the engine sends N-1 outputs, the first with the second record's time
// to the nanosecond, and a SIGTERM then ends it with status 1, leaving the queues in place.
TEST_F(EngineProcessTest, SendsOneRecordFewerAndEndsOnSigterm) {
  QueuePeer peer;
  start(ENGINE_PATH, {"out"});
  for (int i = 0; i < 4; ++i) peer.send(makeInput(kMarch7At5 + i, 123456789 + i, 0));
  CTolmoOutput output{};
  for (int i = 1; i < 4; ++i) {
    ASSERT_TRUE(peer.receive(output, kWait)) << "output " << i;
    EXPECT_EQ(kMarch7At5 + i, output.time.tv_sec);
    EXPECT_EQ(123456789 + i, output.time.tv_nsec);
  }
  EXPECT_FALSE(peer.receive(output, 0.3));
  EXPECT_TRUE(exitedWith(terminate(), 1));
  const std::string log = readFile(log_);
  // The day's files are named with their sizes on disk.
  const auto written = [this](const char* suffix) {
    const std::string name = "out/brk1_2012_03/brk1_2012_03_07" + std::string(suffix);
    return name + " " + std::to_string(std::filesystem::file_size(work_ + "/" + name)) + " bytes";
  };
  EXPECT_EQ(
      "cannot open file: settings.xml, line 0\n"
      "Input_receiver: mq_open success\n"
      "Output_provider: mq_open success\n" +
          std::string(kInterruptLines) +
          "Hour 2012.03.07_05:00:00 to 05:00:03, when the engine ends: 4 records taken, 0 alarms "
          "raised\n"
          "Day 07.03.2012 written: " +
          written("_TolmoT.tol") + ", " + written("_TolmoT.dat") + "\n" + kInterruptEnd,
      log);
  EXPECT_TRUE(queueExists("/vornakel_input_mq_t"));
  EXPECT_TRUE(queueExists("/vornakel_output_mq_t"));
}

// A message that is not a whole record (one byte short, or a few bytes) ends the input: both
// queues are closed and removed, the modules write their day, and the engine ends with the
// status of an input queue failure, which is never that of a clean stop.
TEST_F(EngineProcessTest, MessageThatIsNoRecordEndsTheEngineWithTheInputStatus) {
  for (const std::size_t size : {sizeof(CTolmoInput) - 1, std::size_t{5}}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    log_ = work_ + "/engine" + std::to_string(size) + ".log";
    removeEngineQueues();
    QueuePeer peer;
    start(TEST_ENGINE_PATH, {"out"});
    peer.send(makeInput(kMarch7At5, 0, 0));
    peer.send(makeInput(kMarch7At5 + 1, 0, 0));
    const std::string message(size, 'x');
    peer.sendBytes(message.data(), message.size());
    EXPECT_TRUE(exitedWith(finish(), 4));
    const std::string log = readFile(log_);
    const std::string report = "report: cycles 2, last at 2012.03.07_05:00:01\n";
    const std::string data = "07.03.2012data: cycles 2\n";
    EXPECT_TRUE(endsWith(log,
                         "Input_receiver: mq_receive failed, error: Bad message\n"
                         "Output_provider: mq_close success\n"
                         "Output_provider: mq_unlink success\n"
                         "Input_receiver: mq_close success\n"
                         "Input_receiver: mq_unlink success\n"
                         "Hour 2012.03.07_05:00:00 to 05:00:01, when the engine ends: 2 records "
                         "taken, 0 alarms raised\n"
                         "Day 07.03.2012 written: out/brk1_2012_03/brk1_2012_03_07_TolmoT.tol " +
                             std::to_string(report.size()) +
                             " bytes, out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat " +
                             std::to_string(data.size()) +
                             " bytes\n"
                             "Engine ends: input queue failure, the running day is written (exit "
                             "status 4)\n"))
        << log;
    EXPECT_FALSE(queueExists("/vornakel_input_mq_t"));
    EXPECT_FALSE(queueExists("/vornakel_output_mq_t"));
    EXPECT_EQ(report, readFile(dayFile("out", "_TolmoT.tol")));
    EXPECT_EQ(data, readFile(dayFile("out", "_TolmoT.dat")));
    std::filesystem::remove_all(work_ + "/out");
  }
}

TEST_F(EngineProcessTest, ModuleStopValueIsTheExitStatus) {
  QueuePeer peer;
  start(TEST_ENGINE_PATH, {"out"});
  peer.send(makeInput(kMarch7At5, 0, 0));
  peer.send(makeInput(kMarch7At5 + 1, 0, 2));
  EXPECT_TRUE(exitedWith(finish(), 7));
  EXPECT_FALSE(queueExists("/vornakel_input_mq_t"));
  EXPECT_TRUE(endsWith(readFile(log_),
                       "Engine ends: a module stopped it with the value 7, the running day is "
                       "written (exit status 7)\n"))
      << readFile(log_);
}

// The engine started on a folder the test engine uses refuses to start, with one line naming
// the folder and the first engine's pid; it touches nothing: no folder of its own is created,
// the first engine's queues stay in use and its day files come out whole. The first engine's
// lock file stays after its end.
TEST_F(EngineProcessTest, SecondEngineOnAFolderInUseIsRefused) {
  QueuePeer peer;
  start(TEST_ENGINE_PATH, {"out"});
  const pid_t first = pid_;
  for (int i = 0; i < 3; ++i) peer.send(makeInput(kMarch7At5 + i, 0, 0));
  CTolmoOutput output{};
  ASSERT_TRUE(peer.receive(output, kWait));

  const std::string second_log = work_ + "/second.log";
  const pid_t second = startProgram(ENGINE_PATH, {"fresh", "out"}, work_, second_log);
  EXPECT_TRUE(exitedWith(waitForExit(second, kWait), 3));
  EXPECT_EQ("Output folder out is in use by the engine with pid " + std::to_string(first) +
                ", this engine does not start\n"
                "Engine ends: its start is refused, nothing else was touched (exit status 3)\n",
            readFile(second_log));
  EXPECT_FALSE(fileExists(work_ + "/fresh"));

  peer.send(makeInput(kMarch7At5 + 3, 0, 0));
  ASSERT_TRUE(peer.receive(output, kWait));
  ASSERT_TRUE(peer.receive(output, kWait));
  EXPECT_EQ(kMarch7At5 + 3, output.time.tv_sec);
  EXPECT_TRUE(exitedWith(terminate(), 1));
  EXPECT_EQ("report: cycles 4, last at 2012.03.07_05:00:03\n",
            readFile(dayFile("out", "_TolmoT.tol")));
  EXPECT_EQ("07.03.2012data: cycles 4\n", readFile(dayFile("out", "_TolmoT.dat")));
  EXPECT_EQ(std::to_string(first) + "\n", readFile(work_ + "/out/tolmo_engine.lock"));
}

// SIGTERM while the engine waits for input: the running day is written once into every
// output folder and the engine exits with status 1.
TEST_F(EngineProcessTest, SigtermWhileWaitingWritesTheDayInEveryFolder) {
  QueuePeer peer;
  start(TEST_ENGINE_PATH, {"first", "second"});
  for (int i = 0; i < 3; ++i) peer.send(makeInput(kMarch7At5 + i, 0, 0));
  CTolmoOutput output{};
  ASSERT_TRUE(peer.receive(output, kWait));
  ASSERT_TRUE(peer.receive(output, kWait));
  EXPECT_TRUE(exitedWith(terminate(), 1));
  EXPECT_NE(std::string::npos, readFile(log_).find(kInterruptLines));
  for (const char* folder : {"first", "second"}) {
    EXPECT_EQ("report: cycles 3, last at 2012.03.07_05:00:02\n",
              readFile(dayFile(folder, "_TolmoT.tol")))
        << folder;
    EXPECT_EQ("07.03.2012data: cycles 3\n", readFile(dayFile(folder, "_TolmoT.dat"))) << folder;
  }
}

// A day is written only when it ends: an engine killed in the middle of it leaves no day file
// (not even a day-data file with just its date), only what the recovery keeps.
TEST_F(EngineProcessTest, KilledInTheMiddleOfADayLeavesNoDayFile) {
  QueuePeer peer;
  start(TEST_ENGINE_PATH, {"out"});
  for (int i = 0; i < 3; ++i) peer.send(makeInput(kMarch7At5 + i, 0, 0));
  CTolmoOutput output{};
  ASSERT_TRUE(peer.receive(output, kWait));
  ASSERT_TRUE(peer.receive(output, kWait));
  kill(pid_, SIGKILL);
  finish();
  for (const std::string& file : listFiles(work_ + "/out")) {
    EXPECT_NE(0u, file.find("brk1_")) << file;
  }
  EXPECT_FALSE(fileExists(work_ + "/out/brk1_2012_03"));
}

// Only the output folder's lock file is there, and the status files the engine's end writes.
TEST_F(EngineProcessTest, SigtermBeforeTheFirstRecordCreatesNoDayFile) {
  start(TEST_ENGINE_PATH, {"out"});
  EXPECT_TRUE(exitedWith(terminate(), 1));
  EXPECT_TRUE(endsWith(readFile(log_), std::string(kInterruptLines) + kInterruptEnd));
  EXPECT_EQ((std::vector<std::string>{"engine.log", "out/status.json", "out/tolmo.prom",
                                      "out/tolmo_engine.lock"}),
            listFiles(work_));
}

// A SIGTERM during a module's run lets the cycle complete, and the day is written once.
TEST_F(EngineProcessTest, SigtermDuringACycleLetsItComplete) {
  QueuePeer peer;
  start(TEST_ENGINE_PATH, {"out"});
  peer.send(makeInput(kMarch7At5, 0, 0));
  peer.send(makeInput(kMarch7At5 + 1, 0, 3));
  ASSERT_TRUE(waitForText(log_, "slow cycle started", kWait));
  EXPECT_TRUE(exitedWith(terminate(), 1));
  CTolmoOutput output{};
  ASSERT_TRUE(peer.receive(output, 0.5)) << "the slow cycle's output";
  EXPECT_EQ(2, output.lab_eu903[0]);
  EXPECT_EQ("report: cycles 2, last at 2012.03.07_05:00:01\n",
            readFile(dayFile("out", "_TolmoT.tol")));
}

// With no consumer the output queue fills up after ten records and the engine waits in its
// send; a SIGTERM still ends it at once.
TEST_F(EngineProcessTest, SigtermWhileBlockedOnAFullOutputQueue) {
  QueuePeer peer;
  start(TEST_ENGINE_PATH, {"out"});
  for (int i = 0; i < 12; ++i) peer.send(makeInput(kMarch7At5 + i, 0, 0));
  for (int i = 0; i < 500 && (peer.outputQueued() < 10 || peer.inputQueued() > 0); ++i) {
    usleep(10000);
  }
  ASSERT_EQ(10, peer.outputQueued());
  EXPECT_EQ(0, peer.inputQueued());
  EXPECT_TRUE(exitedWith(terminate(), 1));
  EXPECT_EQ("report: cycles 12, last at 2012.03.07_05:00:11\n",
            readFile(dayFile("out", "_TolmoT.tol")));
}

// A replay that keeps the input queue full never lets the engine wait; a SIGTERM still ends it
// promptly, with the records it took written into the day.
TEST_F(EngineProcessTest, SigtermWhileRecordsKeepArrivingEndsTheEngine) {
  QueuePeer peer;
  start(TEST_ENGINE_PATH, {"out"});
  const mqd_t feeder_queue = mq_open("/vornakel_input_mq_t", O_WRONLY | O_NONBLOCK);
  ASSERT_NE(static_cast<mqd_t>(-1), feeder_queue);
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0};
  std::thread feeder([&] {
    while (!stop) {
      // Marker 4: cycles of 10 ms without output, which the feeder outpaces by far; the output
      // queue stays empty, so the engine never waits there either.
      const CTolmoInput input = makeInput(kMarch7At5 + sent, 0, 4);
      if (mq_send(feeder_queue, reinterpret_cast<const char*>(&input), sizeof input, 0) == 0) {
        ++sent;
      } else {
        usleep(100);
      }
    }
  });
  for (int i = 0; i < 500 && sent < 30; ++i) usleep(10000);
  const int status = terminate();
  stop = true;
  feeder.join();
  mq_close(feeder_queue);
  ASSERT_GE(sent, 30) << "the engine took too few records";
  EXPECT_TRUE(exitedWith(status, 1));
  EXPECT_NE(std::string::npos, readFile(log_).find(kInterruptLines));
  EXPECT_EQ(0u, readFile(dayFile("out", "_TolmoT.tol")).find("report: cycles "));
}

// The change of day writes the old day into its files and starts the new day's files empty.
TEST_F(EngineProcessTest, ChangeOfDayWritesTheOldDayOnce) {
  QueuePeer peer;
  start(TEST_ENGINE_PATH, {"out"});
  peer.send(makeInput(kMarch7Last - 1, 0, 0));
  peer.send(makeInput(kMarch7Last, 0, 0));
  peer.send(makeInput(kMarch7Last + 1, 0, 0));
  CTolmoOutput output{};
  ASSERT_TRUE(peer.receive(output, kWait));
  ASSERT_TRUE(peer.receive(output, kWait));
  EXPECT_TRUE(exitedWith(terminate(), 1));
  EXPECT_EQ("report: cycles 2, last at 2012.03.07_23:59:59\n",
            readFile(dayFile("out", "_TolmoT.tol")));
  EXPECT_EQ("07.03.2012data: cycles 2\n", readFile(dayFile("out", "_TolmoT.dat")));
  EXPECT_EQ("report: cycles 1, last at 2012.03.08_00:00:00\n",
            readFile(work_ + "/out/brk1_2012_03/brk1_2012_03_08_TolmoT.tol"));
}

// One record of another day amid the running day (a stray record: an archive header gone
// wrong, a record left in the queue by an earlier replay) is not calculated and is named: the
// running day goes on in its files, the other day's earlier report stays as it was.
TEST_F(EngineProcessTest, StrayRecordOfAnotherDayIsSkipped) {
  const std::string month = work_ + "/out/brk1_2012_03/brk1_2012_03_0";
  std::filesystem::create_directories(work_ + "/out/brk1_2012_03");
  std::ofstream(month + "6_TolmoT.tol") << "earlier report\n";
  QueuePeer peer;
  start(TEST_ENGINE_PATH, {"out"});
  const long kMarch6Noon = kMarch7At5 - 17 * 3600;
  for (long second :
       {kMarch7At5, kMarch7At5 + 1, kMarch7At5 + 2, kMarch6Noon, kMarch7At5 + 3, kMarch7At5 + 4}) {
    peer.send(makeInput(second, 0, 0));
  }
  CTolmoOutput output{};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(peer.receive(output, kWait)) << "output " << i;
  EXPECT_EQ(kMarch7At5 + 4, output.time.tv_sec);
  EXPECT_TRUE(exitedWith(terminate(), 1));

  EXPECT_EQ("earlier report\n", readFile(month + "6_TolmoT.tol"));
  EXPECT_EQ("report: cycles 5, last at 2012.03.07_05:00:04\n", readFile(month + "7_TolmoT.tol"));
  EXPECT_EQ("07.03.2012data: cycles 5\n", readFile(month + "7_TolmoT.dat"));
  EXPECT_EQ(std::vector<std::string>({"brk1_2012_03_06_TolmoT.tol", "brk1_2012_03_07_TolmoT.dat",
                                      "brk1_2012_03_07_TolmoT.tol", "zone"}),
            listFiles(work_ + "/out/brk1_2012_03"));
  EXPECT_NE(std::string::npos,
            readFile(log_).find("Records not later than the last record taken, "
                                "2012.03.07_05:00:02, are not calculated: 1 record, "
                                "2012.03.06_12:00:00\n"))
      << readFile(log_);
}

}  // namespace

namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

struct BlockSeen {
  int kind;
  int number;
  std::vector<int> seconds;  // of the records
};

// The blocks that follow the ten-character date head: kind, task number and the seconds of
// the records (pulsation points are 24 bytes, stratification residuals 28).
std::vector<BlockSeen> readBlocks(const std::string& data) {
  auto int32At = [&data](std::size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
  };
  std::vector<BlockSeen> blocks;
  std::size_t at = 10;
  while (at + 12 <= data.size()) {
    BlockSeen block{int32At(at), int32At(at + 4), {}};
    const int values = int32At(at + 8);
    const int entries = int32At(at + 12);
    at += 16 + static_cast<std::size_t>(entries) * (block.kind == 1 ? 24 : 28);
    const int records = int32At(at);
    at += 4;
    for (int i = 0; i < records; ++i, at += 4 + 8 * static_cast<std::size_t>(values)) {
      block.seconds.push_back(int32At(at));
    }
    blocks.push_back(block);
  }
  EXPECT_EQ(data.size(), at) << "blocks end with the file";
  return blocks;
}

std::vector<std::pair<int, int>> blockKinds(const std::string& data) {
  std::vector<std::pair<int, int>> kinds;
  for (const BlockSeen& block : readBlocks(data)) kinds.emplace_back(block.kind, block.number);
  return kinds;
}

// The complete engine across a change of day: in each folder each day's report holds the
// pulsation report and then the stratification report, and each day's data file the date,
// the 23 pulsation blocks in tag order and the 14 stratification blocks in list order.
TEST_F(EngineProcessTest, EngineWritesBothDaysInBothFolders) {
  QueuePeer peer;
  start(ENGINE_PATH, {"first", "second"});
  CTolmoInput input = makeInput(kMarch7Last - 1, 0, 250.0);
  for (double& value : input.values) value = 250.0;  // every thermocouple at 250 °C
  for (int loop = 1; loop <= kLoops; ++loop) input.values[loopPressureChannel(loop)] = 15.7;
  for (long second : {kMarch7Last - 1, kMarch7Last, kMarch7Last + 1}) {
    input.time.tv_sec = second;
    peer.send(input);
  }
  CTolmoOutput output{};
  ASSERT_TRUE(peer.receive(output, kWait));
  ASSERT_TRUE(peer.receive(output, kWait));
  EXPECT_EQ(kMarch7Last + 1, output.time.tv_sec);
  EXPECT_TRUE(exitedWith(terminate(), 1));

  std::vector<std::pair<int, int>> expected;
  for (int number :
       {18, 17, 2, 1, 3, 4, 19, 20, 21, 23, 24, 25, 13, 14, 15, 6, 5, 8, 7, 10, 9, 12, 11}) {
    expected.emplace_back(1, number);
  }
  for (int number : {7, 9, 11, 13, 8, 10, 12, 14, 3, 4, 5, 6, 2, 1}) {
    expected.emplace_back(2, number);
  }
  const char kPulseTitle[] = "Отчет по задачам термопульсации теплоносителя:";
  const char kStratTitle[] = "Отчет по задачам стратификация теплоносителя:";
  for (const char* folder : {"first", "second"}) {
    const std::string month = work_ + "/" + folder + "/brk1_2012_03/";
    for (const char* day : {"07", "08"}) {
      const std::string stem = month + "brk1_2012_03_" + day + "_TolmoT";
      const std::string report = readFile(stem + ".tol");
      EXPECT_EQ(0u, report.find(kPulseTitle)) << folder << " " << day;
      EXPECT_EQ(1u, count(report, kPulseTitle)) << folder << " " << day;
      EXPECT_EQ(1u, count(report, kStratTitle)) << folder << " " << day;
      EXPECT_EQ(37u, count(report, "\nзадача расчитана\n")) << folder << " " << day;
      const std::string data = readFile(stem + ".dat");
      EXPECT_EQ(std::string(day) + ".03.2012", data.substr(0, 10));
      EXPECT_EQ(expected, blockKinds(data)) << folder << " " << day;
    }
  }
}

// The engine started with VerifyMode 1 sets up the verification profile (01:00:00 to
// 02:06:40): with a steady plant the surge line's day data keeps the seconds 3598 and 3599
// (one and two seconds before the profile) and 3600 (its first bound point) unthinned, each
// stored twice as verification mode stores unthinned samples, then the first thinned sample;
// the later steady ones are held back.
TEST_F(EngineProcessTest, VerificationModeKeepsTheProfileSamplesUnthinned) {
  std::ofstream(work_ + "/settings.xml")
      << "<Settings><Common><StationPrefix>brk</StationPrefix><BlockNo>1</BlockNo>"
         "<EmulationMode>0</EmulationMode><VerifyMode>1</VerifyMode><AddMode>0</AddMode>"
         "</Common><Tolmo_T><Program><SecondAngle>0</SecondAngle><BaseFunc20>1</BaseFunc20>"
         "</Program></Tolmo_T></Settings>";
  QueuePeer peer;
  start(ENGINE_PATH, {"out"});
  constexpr long kMarch7At0059 = 1331081997;  // 2012-03-07 00:59:57 UTC, second 3597
  CTolmoInput input = makeInput(kMarch7At0059, 0, 250.0);
  for (double& value : input.values) value = 250.0;
  for (long second = kMarch7At0059; second < kMarch7At0059 + 7; ++second) {
    input.time.tv_sec = second;
    peer.send(input);
  }
  CTolmoOutput output{};
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(peer.receive(output, kWait)) << "output " << i;
  EXPECT_TRUE(exitedWith(terminate(), 1));
  EXPECT_EQ(std::string::npos, readFile(log_).find("settings.xml")) << readFile(log_);

  const std::vector<int> expected = {3597, 3597, 3598, 3598, 3599, 3599, 3600, 3600, 3601};
  bool found = false;
  for (const BlockSeen& block : readBlocks(readFile(dayFile("out", "_TolmoT.dat")))) {
    if (block.kind != 2 || block.number != 2) continue;
    found = true;
    EXPECT_EQ(expected, block.seconds);
  }
  EXPECT_TRUE(found) << "the surge line's block";
}

}  // namespace

}  // namespace tolmo
