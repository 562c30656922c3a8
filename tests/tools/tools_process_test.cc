// The built companion programs against the real queues and folders: the input provider's
// records and lines, the controller's shutdown of a process that ignores SIGTERM, the output
// receiver's draining, and whole replays through the four programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/process/process_harness.h"
#include "tests/tools/tool_process_helpers.h"

namespace tolmo {

namespace {

constexpr char kInput[] = "/vornakel_input_mq_t";
constexpr char kOutput[] = "/vornakel_output_mq_t";
constexpr time_t kMarch7 = 1331078400;  // 2012-03-07 00:00:00
constexpr time_t kMarch8 = 1331164800;  // 2012-03-08 00:00:00
constexpr double kWait = 15.0;          // upper bound of a wait, seconds

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
bool killedBy(int status, int signal) { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }

// The record that archiveBlock(seconds, base) stands for in a file of the day `day_start`.
CTolmoInput blockRecord(time_t day_start, long seconds, int base) {
  CTolmoInput record{};
  record.time = {day_start + seconds, 0};
  for (int i = 0; i < kInputChannels; ++i) record.values[i] = base + i;
  return record;
}

class ToolsProcessTest : public ProgramTest {
 protected:
  void TearDown() override {
    for (pid_t pid : started_) waitForExit(pid, 0);
    for (mqd_t queue : queues_) mq_close(queue);
    ProgramTest::TearDown();
  }

  pid_t start(const char* program, const std::vector<std::string>& args, const char* log) {
    started_.push_back(startProgram(program, args, work_, path(log)));
    return started_.back();
  }
  std::string path(const std::string& name) const { return work_ + "/" + name; }
  std::string log(const char* name) const { return readFile(path(name)); }
  mqd_t holdInputQueue() {
    queues_.push_back(openQueueForAll(kInput, O_RDONLY, sizeof(CTolmoInput)));
    return queues_.back();
  }

  std::vector<pid_t> started_;
  std::vector<mqd_t> queues_;
};

TEST_F(ToolsProcessTest, ProgramsPrintTheirUsage) {
  const struct {
    const char* program;
    std::vector<std::string> args;
    const char* synopsis;
  } cases[] = {
      {INPUT_PROVIDER_PATH, {}, " input_file_path"},
      {EMULATION_CONTROL_PATH, {"1234"}, " pid name [pid name [pid name]]"},
      {EMULATION_CONTROL_PATH,
       {"1", "a", "2", "b", "3", "c", "4", "d"},
       " pid name [pid name [pid name]]"},
  };
  for (const auto& c : cases) {
    const pid_t pid = start(c.program, c.args, "usage.log");
    EXPECT_TRUE(exitedWith(waitForExit(pid, kWait), 1)) << c.program;
    EXPECT_EQ(std::string("incorrect input parameters\nusage:\n") + c.program + c.synopsis + "\n",
              log("usage.log"))
        << c.program;
  }
}

// A start time that is no real date or time of day, a bad number of seconds or a wrong argument
// count is a usage error, status 2 as for an unknown option: the usage lines and nothing written,
// neither the folder nor a file.
TEST_F(ToolsProcessTest, SampleArchiveRefusesAnImpossibleStartAndWritesNothing) {
  const std::string usage = std::string("incorrect input parameters\nusage:\n") +
                            MAKE_SAMPLE_ARCHIVE_PATH +
                            " output_folder [YYYY-MM-DDThh:mm:ss seconds]\n";
  const std::string archive = path("archive");
  const std::vector<std::string> cases[] = {
      {archive, "2012-13-45T00:00:00", "10"},  // not to be carried over into 2013-02-14
      {archive, "2013-02-29T00:00:00", "10"},
      {archive, "2012-03-07T24:00:00", "10"},
      {archive, "2012-03-07T23:00:00", "0"},
      {archive, "2012-03-07T23:00:00"},
      {},
  };
  for (const std::vector<std::string>& args : cases) {
    const std::string name = args.size() > 1 ? args[1] : std::to_string(args.size()) + " arguments";
    const pid_t pid = start(MAKE_SAMPLE_ARCHIVE_PATH, args, "maker.log");
    EXPECT_TRUE(exitedWith(waitForExit(pid, kWait), 2)) << name;
    EXPECT_EQ(usage, log("maker.log")) << name;
    EXPECT_FALSE(std::filesystem::exists(archive)) << name;
    EXPECT_EQ(std::vector<std::string>{"maker.log"}, listFiles(work_)) << name;
  }
}

// Pids the controller would signal at the end but must not are usage errors, each named with
// the reason: 0, 1, its own pid (a shell that execs the controller passes its own $$), its
// parent's (the test) and, run as another user than root, a process of root.
TEST_F(ToolsProcessTest, ControllerRefusesPidsItMustNotSignal) {
  const std::string usage = "incorrect input parameters\nusage:\n";
  const std::string synopsis = " pid name [pid name [pid name]]\n";
  const std::string parent = std::to_string(getpid());
  const std::string root_sleeper =
      geteuid() == 0 ? std::to_string(start("/bin/sleep", {"60"}, "sleeper.log")) : "";
  // Run as user 65534 from a copy of the program that this user can reach.
  const std::string copy = path("emulation_control");
  std::filesystem::copy_file(EMULATION_CONTROL_PATH, copy);
  ASSERT_EQ(0, chmod(work_.c_str(), 0755));
  const struct {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    bool as_nobody;
    std::string reason;  // "{pid}" stands for the controller's own pid
  } cases[] = {
      {"pid 0",
       EMULATION_CONTROL_PATH,
       {"0", "group"},
       false,
       "pid 0 is refused: it stands for the controller's own process group"},
      {"pid 1",
       EMULATION_CONTROL_PATH,
       {"1", "init"},
       false,
       "pid 1 is refused: it is the init process"},
      {"own pid",
       "/bin/sh",
       {"-c", "exec \"$0\" $$ me", EMULATION_CONTROL_PATH},
       false,
       "pid {pid} is refused: it is the controller itself"},
      {"parent's pid",
       EMULATION_CONTROL_PATH,
       {parent, "test"},
       false,
       "pid " + parent + " is refused: it is the controller's parent"},
      {"a process of root, for another user",
       copy,
       {root_sleeper, "engine"},
       true,
       "pid " + root_sleeper + " is refused: it belongs to user 0, the controller runs as user " +
           "65534"},
  };
  for (const auto& c : cases) {
    if (c.as_nobody && geteuid() != 0) continue;  // needs root to become another user
    const pid_t controller =
        c.as_nobody ? startAsUser(65534, 65534, c.program, c.args, work_, path("refused.log"))
                    : start(c.program.c_str(), c.args, "refused.log");
    if (c.as_nobody) started_.push_back(controller);
    EXPECT_TRUE(exitedWith(waitForExit(controller, kWait), 1)) << c.name;
    std::string reason = c.reason;
    const std::size_t mark = reason.find("{pid}");
    if (mark != std::string::npos) reason.replace(mark, 5, std::to_string(controller));
    const std::string program = c.program == "/bin/sh" ? EMULATION_CONTROL_PATH : c.program;
    EXPECT_EQ(reason + "\n" + usage + program + synopsis, log("refused.log")) << c.name;
  }
  EXPECT_FALSE(queueExists(kInput)) << "a refused controller opens no queue";
}

// What ends the provider with which status: a queue made for other messages ends it before it
// reads anything (1, the queue left as it is); a folder without archive files too (1, after
// one line, the queue name removed); a file it may not read is named, the others are
// replayed, and the status (2) tells that input was lost. That case runs as user 65534 when
// the test runs as root, who may read any file; that user may not remove root's queue. A FIFO
// among the archive files is refused by name in the same way, without waiting for a writer.
TEST_F(ToolsProcessTest, ProviderStatusTellsWhatWasNotReplayed) {
  ASSERT_EQ(0, chmod(work_.c_str(), 0755));
  const std::string program = path("input_provider");
  std::filesystem::copy_file(INPUT_PROVIDER_PATH, program);
  const std::string dir = path("archive");
  std::filesystem::create_directory(dir);
  ASSERT_EQ(0, chmod(dir.c_str(), 0755));
  const bool root = geteuid() == 0;
  const struct {
    const char* name;
    std::map<std::string, std::string> files;  // in the archive folder
    const char* unreadable;                    // a file of them made mode 000, or nullptr
    const char* fifo;                          // a FIFO made there under this name, or nullptr
    std::size_t queue_message_size;            // of the queue made before the provider starts
    int status;
    std::string output_end;
    std::vector<CTolmoInput> records;
    bool queue_left;
    bool needs_reader_without_root;
  } cases[] = {
      {"a queue of other messages",
       {{"brk1_2012_03_07", archiveBlock(7, 10)}},
       nullptr,
       nullptr,
       400,
       1,
       "sizeof(struct CTolmoInput) = 640\n"
       "input queue /vornakel_input_mq_t takes messages of 400 bytes, not 640; it is left as it "
       "is\n",
       {},
       true,
       false},
      {"a folder without archive files",
       {{"other_2012_03_07", archiveBlock(7, 10)}},
       nullptr,
       nullptr,
       sizeof(CTolmoInput),
       1,
       "\n\nNo archive file to replay in " + dir + "\n",
       {},
       false,
       false},
      {"a file that cannot be read",
       {{"brk1_2012_03_07", archiveBlock(7, 10)}, {"brk1_2012_03_08", archiveBlock(8, 20)}},
       "brk1_2012_03_07",
       nullptr,
       sizeof(CTolmoInput),
       2,
       "Cannot open archive file " + dir + "/brk1_2012_03_07: Permission denied\nProcess file " +
           dir + "/brk1_2012_03_08\nlCurDate =  1331164800\nInput file ended prematurely\n",
       {blockRecord(kMarch8, 8, 20)},
       false,
       true},
      {"a FIFO among the archive files",
       {{"brk1_2012_03_08", archiveBlock(8, 20)}},
       nullptr,
       "brk1_2012_03_07",
       sizeof(CTolmoInput),
       2,
       "Cannot open archive file " + dir +
           "/brk1_2012_03_07: it is a FIFO, not a regular file\nProcess file " + dir +
           "/brk1_2012_03_08\nlCurDate =  1331164800\nInput file ended prematurely\n",
       {blockRecord(kMarch8, 8, 20)},
       false,
       false},
  };
  for (const auto& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::filesystem::remove(entry.path());
    }
    for (const auto& [name, text] : c.files) {
      writeTextFile(dir + "/" + name, text);
      ASSERT_EQ(0, chmod((dir + "/" + name).c_str(), 0644));
    }
    if (c.unreadable != nullptr) {
      ASSERT_EQ(0, chmod((dir + "/" + c.unreadable).c_str(), 0));
    }
    if (c.fifo != nullptr) {
      ASSERT_EQ(0, mkfifo((dir + "/" + c.fifo).c_str(), 0644));
    }
    removeEngineQueues();
    const mqd_t queue = openQueueForAll(kInput, O_RDONLY | O_NONBLOCK, c.queue_message_size);
    const bool as_nobody = root && c.needs_reader_without_root;
    const pid_t provider =
        as_nobody ? startAsUser(65534, 65534, program, {dir}, work_, path("provider.log"))
                  : start(program.c_str(), {dir}, "provider.log");
    if (as_nobody) started_.push_back(provider);
    EXPECT_TRUE(exitedWith(waitForExit(provider, kWait), c.status)) << c.name;
    const std::string out = log("provider.log");
    EXPECT_TRUE(out.size() >= c.output_end.size() &&
                out.compare(out.size() - c.output_end.size(), c.output_end.size(), c.output_end) ==
                    0)
        << c.name << ": the output ends otherwise:\n"
        << out;
    if (!as_nobody) {
      EXPECT_EQ(c.queue_left, queueExists(kInput)) << c.name;
    }
    for (const auto& expected : c.records) {
      CTolmoInput received{};
      ASSERT_TRUE(receiveInput(queue, received, kWait)) << c.name;
      EXPECT_EQ(0, std::memcmp(&expected, &received, sizeof expected)) << c.name;
    }
    char rest[1024];
    EXPECT_EQ(-1, mq_receive(queue, rest, sizeof rest, nullptr)) << c.name << ": more records";
    mq_close(queue);
  }
}

// The 7th is replayed before the 8th, the third file is not listed; the queue name is removed
// at the end while a reader that holds the queue still gets every record. With --progress the
// provider does and prints the same, "parameters count = 2" included, and its progress file
// ends with the four records, the time of the last, and both files read whole.
TEST_F(ToolsProcessTest, ProviderReplaysAFolderInDateOrder) {
  const std::string dir = path("archive");
  std::filesystem::create_directory(dir);
  const std::string march7 = archiveBlock(86398, 100) + archiveBlock(86399, 200);
  const std::string march8 = archiveBlock(0, 300) + archiveBlock(1, 400);
  writeTextFile(dir + "/brk1_a_2012_03_08", march8);
  writeTextFile(dir + "/brk1_a_2012_03_07", march7);
  writeTextFile(dir + "/other_2012_03_09", archiveBlock(5, 900));
  const std::string progress = path("progress");
  for (const bool with_progress : {false, true}) {
    SCOPED_TRACE(with_progress ? "with --progress" : "without");
    const mqd_t queue = holdInputQueue();
    const std::vector<std::string> args =
        with_progress ? std::vector<std::string>{"--progress", progress, dir}
                      : std::vector<std::string>{dir};
    const pid_t provider = start(INPUT_PROVIDER_PATH, args, "provider.log");
    EXPECT_TRUE(exitedWith(waitForExit(provider, kWait), 0));
    EXPECT_FALSE(queueExists(kInput));

    const CTolmoInput expected[] = {blockRecord(kMarch7, 86398, 100),
                                    blockRecord(kMarch7, 86399, 200), blockRecord(kMarch8, 0, 300),
                                    blockRecord(kMarch8, 1, 400)};
    for (const auto& record : expected) {
      CTolmoInput received{};
      ASSERT_TRUE(receiveInput(queue, received, kWait));
      EXPECT_EQ(0, std::memcmp(&record, &received, sizeof record)) << record.time.tv_sec;
    }
    EXPECT_EQ("input_folder = " + dir + "\nparameters count = 2\nProcess dir (file) " + dir +
                  "\nsize struct CTolmoOutput = 304\nsizeof(struct CTolmoInput) = 640\n"
                  "GetFileList start\nbrk1_a_2012_03_07 is file\nbrk1_a_2012_03_08 is file\n\n\n" +
                  dir + "/brk1_a_2012_03_07\n" + dir + "/brk1_a_2012_03_08\n" + "Process file " +
                  dir +
                  "/brk1_a_2012_03_07\nlCurDate =  1331078400\n"
                  "Input file ended prematurely\n"
                  "Process file " +
                  dir +
                  "/brk1_a_2012_03_08\nlCurDate =  1331164800\n"
                  "Time from day start 0\nInput file ended prematurely\n",
              log("provider.log"));
  }
  const std::string bytes = std::to_string(march7.size() + march8.size());
  EXPECT_EQ("records 4\narchive_time 2012-03-08 00:00:01\nbytes_read " + bytes + "\nbytes_total " +
                bytes + "\nfinished 1\n",
            readFile(progress));
}

// An archive file without write permission, read by a user who may not write it, is replayed.
TEST_F(ToolsProcessTest, ProviderReplaysAReadOnlyArchive) {
  const std::string file = path("brk1_2012_03_07");
  writeTextFile(file, archiveBlock(7, 10));
  ASSERT_EQ(0, chmod(file.c_str(), 0444));
  ASSERT_EQ(0, chmod(work_.c_str(), 0755));
  const mqd_t queue = holdInputQueue();
  // Root may write any file: run as an ordinary user then, from a copy of the program that
  // this user can reach.
  const bool root = geteuid() == 0;
  const std::string program = path("input_provider");
  std::filesystem::copy_file(INPUT_PROVIDER_PATH, program);
  const pid_t provider =
      root ? startAsUser(65534, 65534, program, {file}, work_, path("provider.log"))
           : start(program.c_str(), {file}, "provider.log");
  if (root) started_.push_back(provider);
  EXPECT_TRUE(exitedWith(waitForExit(provider, kWait), 0)) << log("provider.log");
  CTolmoInput received{};
  ASSERT_TRUE(receiveInput(queue, received, kWait)) << log("provider.log");
  const CTolmoInput expected = blockRecord(kMarch7, 7, 10);
  EXPECT_EQ(0, std::memcmp(&expected, &received, sizeof expected));
}

// A header that goes on with the clock time and a value with a quality flag behind it are read
// as the seconds and the number before them.
TEST_F(ToolsProcessTest, ProviderReadsClockTimeHeadersAndValuesFollowedByAFlag) {
  const std::string file = path("brk1_2012_03_07");
  writeTextFile(file, "36000 10:00:00\n11JEC11CT701;15.703;GOOD\n");
  const mqd_t queue = holdInputQueue();
  const pid_t provider = start(INPUT_PROVIDER_PATH, {file}, "provider.log");
  EXPECT_TRUE(exitedWith(waitForExit(provider, kWait), 0)) << log("provider.log");
  CTolmoInput received{};
  ASSERT_TRUE(receiveInput(queue, received, kWait)) << log("provider.log");
  EXPECT_EQ(kMarch7 + 36000, received.time.tv_sec);
  EXPECT_EQ(15.703, received.values[0]);  // 11JEC11CT701 is the first channel
  for (int i = 1; i < kInputChannels; ++i) EXPECT_TRUE(std::isnan(received.values[i])) << i;
}

// A file whose every line was passed over is named, and the provider ends with the status of
// lost input even though nothing failed to send.
TEST_F(ToolsProcessTest, ProviderEndsWithLostInputWhenAFileGivesNoRecord) {
  const std::string file = path("brk1_2012_03_07");
  writeTextFile(file, "10:00:00\n11JEC11CT701;1\n10:00:01\n11JEC11CT701;2\n");
  const pid_t provider = start(INPUT_PROVIDER_PATH, {file}, "provider.log");
  EXPECT_TRUE(exitedWith(waitForExit(provider, kWait), 2)) << log("provider.log");
  const std::string out = log("provider.log");
  EXPECT_NE(std::string::npos, out.find("Archive file " + file +
                                        ": 4 lines but no record, nothing of it is replayed\n"))
      << out;
  EXPECT_FALSE(queueExists(kInput));
}

TEST_F(ToolsProcessTest, ProviderNamesAPathThatCannotBeExamined) {
  const std::string missing = path("missing");
  const pid_t provider = start(INPUT_PROVIDER_PATH, {missing}, "provider.log");
  EXPECT_TRUE(exitedWith(waitForExit(provider, kWait), 1));
  EXPECT_EQ("input_folder = " + missing + "\nparameters count = 2\nProcess dir (file) " + missing +
                "\nsize struct CTolmoOutput = 304\nsizeof(struct CTolmoInput) = 640\n"
                "Cannot examine " +
                missing + ": No such file or directory\n",
            log("provider.log"));
}

// Ctrl-C ends the watched processes: one at once by SIGTERM, the other, which ignores SIGTERM,
// by SIGKILL ten seconds later. The input queue is removed with the records it still held.
TEST_F(ToolsProcessTest, InterruptEndsEveryProcessEvenOneIgnoringSigterm) {
  const pid_t stubborn = start("/bin/sh", {"-c", "trap '' TERM; exec sleep 60"}, "stubborn.log");
  const pid_t sleeper = start("/bin/sleep", {"60"}, "sleeper.log");
  QueuePeer peer;
  for (int i = 0; i < 3; ++i) peer.send(makeInput(kMarch7 + i, 0, 0));
  const std::string a = std::to_string(stubborn);
  const std::string b = std::to_string(sleeper);
  const pid_t controller =
      start(EMULATION_CONTROL_PATH, {a, "stubborn", b, "sleeper"}, "controller.log");
  ASSERT_TRUE(waitForText(path("controller.log"), "[ time : 1 ]", kWait));
  kill(controller, SIGINT);
  EXPECT_TRUE(killedBy(waitForExit(sleeper, 3.0), SIGTERM));
  EXPECT_TRUE(queueExists(kInput)) << "still within the grace";
  EXPECT_TRUE(killedBy(waitForExit(stubborn, kWait), SIGKILL));
  EXPECT_TRUE(exitedWith(waitForExit(controller, kWait), 0));
  EXPECT_FALSE(queueExists(kInput));
  const std::string out = log("controller.log");
  const std::string start_lines = "watching for proccess stubborn with pid " + a +
                                  "\nwatching for proccess sleeper with pid " + b + "\n\n\r[ " + a +
                                  " : ok ] [ " + b + " : ok ] [ time : 0 ]";
  EXPECT_EQ(start_lines, out.substr(0, start_lines.size()));
  const std::string end_lines =
      " ]\n\ninterrupt received\n"
      "shutting down the all processes and finishing emulation, please wait\n"
      "process with pid " +
      a + " is not responding, force quitting it\n";
  ASSERT_GE(out.size(), end_lines.size());
  EXPECT_EQ(end_lines, out.substr(out.size() - end_lines.size())) << out;
}

// With --progress the controller keeps what it saw in a file, its lines staying as they are: the
// process that ended by itself, then the end of the shutdown. --queues names the engine's two
// queues (the names of the README) and does nothing else.
TEST_F(ToolsProcessTest, ControllerKeepsItsProgressInAFileAndNamesTheQueues) {
  const pid_t brief = start("/bin/sleep", {"1"}, "brief.log");
  const pid_t sleeper = start("/bin/sleep", {"60"}, "sleeper.log");
  const std::string a = std::to_string(brief);
  const std::string b = std::to_string(sleeper);
  const pid_t controller =
      start(EMULATION_CONTROL_PATH, {"--progress", path("progress"), a, "brief", b, "sleeper"},
            "controller.log");
  EXPECT_TRUE(exitedWith(waitForExit(controller, kWait), 0));
  EXPECT_TRUE(killedBy(waitForExit(sleeper, kWait), SIGTERM));
  EXPECT_EQ("watching 1\nended " + a + "\ninterrupted 0\nrecords_left 0\nfinished 1\n",
            log("progress"));
  const std::string out = log("controller.log");
  const std::string start_lines = "watching for proccess brief with pid " + a +
                                  "\nwatching for proccess sleeper with pid " + b + "\n\n";
  EXPECT_EQ(start_lines, out.substr(0, start_lines.size())) << out;
  EXPECT_NE(std::string::npos, out.find("\n\nproccess " + a + " has exited\n")) << out;

  const pid_t queues = start(EMULATION_CONTROL_PATH, {"--queues"}, "queues.log");
  EXPECT_TRUE(exitedWith(waitForExit(queues, kWait), 0));
  EXPECT_EQ("/vornakel_input_mq_t\n/vornakel_output_mq_t\n", log("queues.log"));
}

// The receiver takes more records than the queue holds, and a message that is no record ends
// it: it names the error and removes its queue.
TEST_F(ToolsProcessTest, OutputReceiverDrainsAndRemovesItsQueue) {
  const pid_t receiver = start(OUTPUT_RECEIVER_PATH, {}, "receiver.log");
  ASSERT_TRUE(waitForText(path("receiver.log"), "Output receiver: started\n", kWait));
  const mqd_t queue = openQueueForAll(kOutput, O_WRONLY, sizeof(CTolmoOutput));
  queues_.push_back(queue);
  const CTolmoOutput output{};
  const timespec far = {time(nullptr) + static_cast<time_t>(kWait), 0};
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(0,
              mq_timedsend(queue, reinterpret_cast<const char*>(&output), sizeof output, 0, &far))
        << "record " << i;
  }
  ASSERT_EQ(0, mq_timedsend(queue, "short", 5, 0, &far));
  EXPECT_TRUE(exitedWith(waitForExit(receiver, kWait), 0));
  EXPECT_EQ("Output receiver: started\nOutput_receiver: mq_receive failed, errno: 74\n",
            log("receiver.log"));
  EXPECT_FALSE(queueExists(kOutput));
}

// An output queue made for larger messages cannot be received from with a record's buffer.
TEST_F(ToolsProcessTest, OutputReceiverEndsOnAQueueOfLargerMessages) {
  queues_.push_back(openQueueForAll(kOutput, O_RDONLY, 400));
  const pid_t receiver = start(OUTPUT_RECEIVER_PATH, {}, "receiver.log");
  EXPECT_TRUE(exitedWith(waitForExit(receiver, kWait), 0));
  EXPECT_EQ("Output receiver: started\nOutput_receiver: mq_receive failed, errno: 90\n",
            log("receiver.log"));
  EXPECT_FALSE(queueExists(kOutput));
}

// The user's replay through the four programs, with the engine's runtime and a module that
// writes in its day files how many cycles each day saw: every record of an archive across a
// midnight reaches the engine, more of them than the output queue holds, so the output
// receiver must have drained the results.
TEST_F(ToolsProcessTest, ReplayScriptCarriesEveryRecordIntoTheDayFiles) {
  const pid_t maker =
      start(MAKE_SAMPLE_ARCHIVE_PATH, {path("archive"), "2012-03-07T23:59:45", "30"}, "maker.log");
  ASSERT_TRUE(exitedWith(waitForExit(maker, kWait), 0)) << log("maker.log");
  const std::string out = path("out");
  const pid_t replay = start("/bin/bash",
                             {REPLAY_SCRIPT_PATH, "--bin", TOOLS_BIN_DIR, "--engine",
                              TEST_ENGINE_PATH, "--settings", SETTINGS_PATH, "archive", "out"},
                             "replay.log");
  EXPECT_TRUE(exitedWith(waitForExit(replay, 60), 0)) << log("replay.log");
  const std::string day = out + "/brk1_2012_03/brk1_2012_03_0";
  EXPECT_EQ("report: cycles 15, last at 2012.03.07_23:59:59\n", readFile(day + "7_TolmoT.tol"));
  EXPECT_EQ("07.03.2012data: cycles 15\n", readFile(day + "7_TolmoT.dat"));
  EXPECT_EQ("report: cycles 15, last at 2012.03.08_00:00:14\n", readFile(day + "8_TolmoT.tol"));
  const std::string said = log("replay.log");
  EXPECT_NE(std::string::npos,
            said.find("replay: day files are in " + out + ":\n  " + day + "7_TolmoT.dat\n  " + day +
                      "7_TolmoT.tol\n  " + day + "8_TolmoT.dat\n  " + day + "8_TolmoT.tol\n"))
      << said;
  EXPECT_FALSE(queueExists(kInput));
}

// The demo's sample archive through the real engine: its first day shows the cold layer in
// feedwater line 1 as an alarm line of the stratification report, and the cold make-up
// injections as counted cycles of the loop 1 make-up nozzle. Channel 64 is cooled by 60 °C for
// 5 of every 15 minutes, eight injections from 23:00 to 00:59. The set-8 Duhamel value of the
// nozzle jumps to about +240 when an injection starts and falls to about -190 when it ends:
// one maximum and one minimum per injection (swing threshold 160). Its history is full only at
// 23:09:59, so the first injection gives a maximum registered at 23:10:00 and a minimum at
// 23:14:47; by 23:59:08 eight half-cycles are registered (the 7th's report: 4 full cycles),
// by 00:59:08 sixteen (the 8th's report: 8). The surge line, whose top is 13.9 to
// 16.5 °C warmer than its bottom all the time, shows a positive stratification on both days:
// with one sensor at the bottom and one at the top of the section, 4/π times the difference,
// 17.7 to 21.0 °C, give or take the small wall correction, and below its limit of 60.
TEST_F(ToolsProcessTest, SampleArchiveShowsAnExceedanceAndPulsations) {
  const pid_t maker = start(MAKE_SAMPLE_ARCHIVE_PATH, {path("archive")}, "maker.log");
  ASSERT_TRUE(exitedWith(waitForExit(maker, kWait), 0)) << log("maker.log");
  const pid_t replay = start("/bin/bash",
                             {REPLAY_SCRIPT_PATH, "--bin", TOOLS_BIN_DIR, "--engine", ENGINE_PATH,
                              "--settings", SETTINGS_PATH, "archive", "out"},
                             "replay.log");
  // Two hours of records take about 100 s in the sanitizer build.
  ASSERT_TRUE(exitedWith(waitForExit(replay, 400), 0)) << log("replay.log");
  const std::string report = readFile(path("out/brk1_2012_03/brk1_2012_03_07_TolmoT.tol"));
  EXPECT_NE(std::string::npos,
            report.find("\n10LAB10EK902_XQ01             Сигнализация превышения максимального "
                        "значения стратификации патрубка питательной воды ПГ 1\n"))
      << report;
  struct MakeUpRow {
    const char* day;
    const char* row;
  } const make_up_rows[] = {
      {"07",
       "\n10KBA10EU905_XQ01             2012.03.07_23:59:08      4                   "
       "          100                           "},
      {"08",
       "\n10KBA10EU905_XQ01             2012.03.08_00:59:08      8                   "
       "          100                           "},
  };
  for (const MakeUpRow& make_up : make_up_rows) {
    const std::string day_report =
        readFile(path("out/brk1_2012_03/brk1_2012_03_") + make_up.day + "_TolmoT.tol");
    EXPECT_NE(std::string::npos, day_report.find(make_up.row)) << "day " << make_up.day << "\n"
                                                               << day_report;
  }
  for (const char* day : {"07", "08"}) {
    const std::string day_report =
        readFile(path("out/brk1_2012_03/brk1_2012_03_") + day + "_TolmoT.tol");
    const std::size_t surge = day_report.find("\n10JEF10FM904_XQ01             2012.03.");
    ASSERT_NE(std::string::npos, surge) << day_report;
    const double maximum = std::stod(day_report.substr(surge + 1 + 30 + 25, 30));
    EXPECT_GT(maximum, 15.0) << "day " << day;
    EXPECT_LT(maximum, 25.0) << "day " << day;
  }
}

// The real engine in a replay, the test taking its results in place of the output receiver:
// N archive records give N-1 results, carrying the times of records 2 to N in order, so the
// controller ended the engine only after it had taken the whole archive, and each day of the
// archive has its day files.
TEST_F(ToolsProcessTest, EveryArchiveRecordReachesTheEngine) {
  constexpr time_t kFirst = kMarch8 - 5;  // 2012-03-07 23:59:55
  const pid_t maker =
      start(MAKE_SAMPLE_ARCHIVE_PATH, {path("archive"), "2012-03-07T23:59:55", "12"}, "maker.log");
  ASSERT_TRUE(exitedWith(waitForExit(maker, kWait), 0)) << log("maker.log");
  std::filesystem::create_directory(path("engine"));
  std::filesystem::copy_file(SETTINGS_PATH, path("engine/settings.xml"));
  started_.push_back(startProgram(ENGINE_PATH, {path("out")}, path("engine"), path("engine.log")));
  const pid_t engine = started_.back();
  ASSERT_TRUE(waitForText(path("engine.log"), "Output_provider: mq_open success", kWait));
  QueuePeer peer;
  int gate = -1;
  started_.push_back(
      startGated(INPUT_PROVIDER_PATH, {path("archive")}, work_, path("provider.log"), gate));
  const pid_t provider = started_.back();
  const pid_t controller =
      start(EMULATION_CONTROL_PATH,
            {std::to_string(engine), "engine", std::to_string(provider), "input_provider"},
            "controller.log");
  ASSERT_TRUE(waitForText(path("controller.log"), "[ time : 0 ]", kWait));
  releaseGate(gate);

  std::vector<time_t> times;
  CTolmoOutput output{};
  int controller_status = -1;
  for (int i = 0; i < 300 && controller_status == -1; ++i) {
    while (peer.receive(output, 0.1)) times.push_back(output.time.tv_sec);
    if (waitpid(controller, &controller_status, WNOHANG) != controller) controller_status = -1;
  }
  while (peer.receive(output, 0.3)) times.push_back(output.time.tv_sec);
  EXPECT_TRUE(exitedWith(controller_status, 0)) << log("controller.log");
  std::vector<time_t> expected;
  for (int i = 1; i < 12; ++i) expected.push_back(kFirst + i);
  EXPECT_EQ(expected, times);
  EXPECT_TRUE(exitedWith(waitForExit(engine, kWait), 1));
  EXPECT_NE(std::string::npos, log("engine.log").find("\n\ninterrupt received\n"));
  EXPECT_TRUE(exitedWith(waitForExit(provider, kWait), 0));
  EXPECT_FALSE(queueExists(kInput));
  const std::string day = path("out/brk1_2012_03/brk1_2012_03_0");
  for (const char* file : {"7_TolmoT.tol", "7_TolmoT.dat", "8_TolmoT.tol", "8_TolmoT.dat"}) {
    EXPECT_TRUE(fileExists(day + file)) << day + file;
  }
}

}  // namespace

}  // namespace tolmo
