// The emulation controller's watch and shutdown on a fake clock: its status line, what it does
// when a watched process ends or an interrupt arrives, the grace after SIGTERM, and the wait
// for the engine to take the records still queued.
#include "tools/emulation_controller.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tolmo {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

struct Signal {
  pid_t pid;
  int signal;
  double time;
  bool operator==(const Signal& other) const {
    return pid == other.pid && signal == other.signal && std::fabs(time - other.time) < 1e-6;
  }
};

std::ostream& operator<<(std::ostream& out, const Signal& s) {
  return out << "{" << s.pid << ", " << s.signal << ", " << s.time << "}";
}

// Processes on a fake clock: each ends at its time; SIGTERM ends it after `term_delay` seconds
// unless it ignores SIGTERM; SIGKILL ends it at once. Sleeping advances the clock.
class FakeProcesses : public ProcessControl {
 public:
  struct Process {
    double ends = kNever;
    bool ignores_term = false;
  };
  std::map<pid_t, Process> processes;
  std::vector<Signal> signals;
  double now = 0;
  double term_delay = 0.2;
  double interrupt_at = kNever;

  // Processes of another user until this time: they cannot be checked or signalled.
  std::map<pid_t, double> foreign_until;

  bool isRunning(pid_t pid) const {
    const auto process = processes.find(pid);
    return process != processes.end() && now < process->second.ends;
  }
  bool isForeign(pid_t pid) const {
    const auto foreign = foreign_until.find(pid);
    return foreign != foreign_until.end() && now < foreign->second;
  }
  ProcessCheck check(pid_t pid) override {
    if (isForeign(pid)) return {ProcessState::kUnknown, EPERM};
    return {isRunning(pid) ? ProcessState::kRunning : ProcessState::kEnded, 0};
  }
  void sendSignal(pid_t pid, int signal) override {
    signals.push_back({pid, signal, now});
    auto process = processes.find(pid);
    if (isForeign(pid) || process == processes.end() || !(now < process->second.ends)) return;
    if (signal == SIGKILL) process->second.ends = now;
    if (signal == SIGTERM && !process->second.ignores_term) {
      process->second.ends = std::min(process->second.ends, now + term_delay);
    }
  }
  void sleep(double seconds) override { now += seconds; }
  void waitTick(double seconds) override {
    // An interrupt ends the tick early, as a caught signal ends the real sleep.
    const double end = now + seconds;
    now = (interrupt_at > now && interrupt_at < end) ? interrupt_at : end;
  }
  bool interrupted() const { return now >= interrupt_at; }
};

// An input queue that the engine empties at `rate` records a second while `engine` runs.
class FakeQueue : public InputQueueWatch {
 public:
  explicit FakeQueue(FakeProcesses& processes) : processes_(processes) {}
  double records = 0;
  double rate = 0;
  pid_t engine = 0;
  double last = 0;
  double stops_at = kNever;  // the engine takes no record after this time
  std::vector<double> drained_at;

  long queued() override {
    const double until = std::min(processes_.now, stops_at);
    if (processes_.isRunning(engine) && until > last) {
      records = std::max(0.0, records - rate * (until - last));
    }
    last = std::max(last, until);
    return static_cast<long>(std::ceil(records - 1e-9));
  }
  void drainAndRemove() override { drained_at.push_back(processes_.now); }

 private:
  FakeProcesses& processes_;
};

// Keeps every text written to the progress file with the signals sent before it.
class RecordedProgress : public ProgressSink {
 public:
  struct Write {
    std::string text;
    std::size_t signals_before;
  };
  explicit RecordedProgress(const FakeProcesses& processes) : processes_(processes) {}
  void write(const std::string& text) override {
    writes.push_back({text, processes_.signals.size()});
  }
  std::vector<Write> writes;

 private:
  const FakeProcesses& processes_;
};

class EmulationControllerTest : public ::testing::Test {
 protected:
  std::string run(const std::vector<pid_t>& pids) {
    std::ostringstream out;
    EmulationController controller(
        pids, processes_, queue_, out, [this] { return processes_.interrupted(); }, &progress_);
    EXPECT_EQ(0, controller.run());
    return out.str();
  }
  FakeProcesses processes_;
  FakeQueue queue_{processes_};
  RecordedProgress progress_{processes_};
};

TEST(WatchList, PairsOfPositivePidAndName) {
  const struct {
    std::vector<const char*> args;
    bool valid;
    std::size_t count;
  } cases[] = {
      {{"1234", "engine", "1240", "provider"}, true, 2},
      {{}, true, 0},
      {{"1", "a", "2", "b", "3", "c"}, true, 3},
      {{"1234"}, false, 0},                                  // unpaired
      {{"1234", "engine", "1240"}, false, 0},                // unpaired last argument
      {{"1", "a", "2", "b", "3", "c", "4", "d"}, false, 0},  // more than three pairs
      {{"0", "group"}, true, 1},                             // read, refused by refusalReason
      {{"-1", "everyone"}, false, 0},
      {{"+5", "plus"}, false, 0},
      {{" 5", "blank"}, false, 0},
      {{"12a", "tail"}, false, 0},
      {{"", "empty"}, false, 0},
      {{"99999999999", "huge"}, false, 0},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"emulation_control"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<WatchedProcess> watched;
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(c.valid, parseWatchList(static_cast<int>(argv.size()), argv.data(), watched))
        << label;
    if (c.valid) {
      EXPECT_EQ(c.count, watched.size()) << label;
    }
  }
  std::vector<WatchedProcess> watched;
  const char* argv[] = {"emulation_control", "1234", "engine", "1240", "provider"};
  ASSERT_TRUE(parseWatchList(5, argv, watched));
  EXPECT_EQ(1234, watched[0].pid);
  EXPECT_EQ("engine", watched[0].name);
  EXPECT_EQ(1240, watched[1].pid);
  EXPECT_EQ("provider", watched[1].name);
}

// Pids the controller would signal at the end but must not: each refused with its reason
// before the usage lines. Here the controller is pid 500, its parent 400, run by user 1000;
// pid 600 belongs to user 0, pid 700 to user 1000, pid 800 is not found.
TEST(WatchList, RefusedPidsAreUsageErrors) {
  const std::map<pid_t, uid_t> owners = {{600, 0}, {700, 1000}, {500, 1000}, {400, 1000}};
  const OwnerLookup owner_of = [&owners](pid_t pid, uid_t& owner) {
    const auto found = owners.find(pid);
    if (found == owners.end()) return false;
    owner = found->second;
    return true;
  };
  const std::string usage =
      "incorrect input parameters\nusage:\nemulation_control pid name [pid name [pid name]]\n";
  const struct {
    const char* name;
    uid_t uid;  // the controller's
    std::vector<const char*> args;
    std::string output;  // empty when the list is accepted
  } cases[] = {
      {"pid 0",
       1000,
       {"0", "group"},
       "pid 0 is refused: it stands for the controller's own process group\n" + usage},
      {"pid 1", 1000, {"1", "init"}, "pid 1 is refused: it is the init process\n" + usage},
      {"own pid",
       1000,
       {"700", "engine", "500", "me"},
       "pid 500 is refused: it is the controller itself\n" + usage},
      {"parent's pid",
       1000,
       {"400", "shell"},
       "pid 400 is refused: it is the controller's parent\n" + usage},
      {"another user's process",
       1000,
       {"600", "engine"},
       "pid 600 is refused: it belongs to user 0, the controller runs as user 1000\n" + usage},
      {"each refused pid named",
       1000,
       {"1", "init", "700", "engine", "600", "engine"},
       "pid 1 is refused: it is the init process\n"
       "pid 600 is refused: it belongs to user 0, the controller runs as user 1000\n" +
           usage},
      {"the user's own process", 1000, {"700", "engine"}, ""},
      {"a process not found is left to the watch", 1000, {"800", "gone"}, ""},
      {"root may watch any user's process", 0, {"600", "engine", "700", "provider"}, ""},
      {"root is refused pid 1 all the same",
       0,
       {"1", "init"},
       "pid 1 is refused: it is the init process\n" + usage},
      {"root is refused its parent all the same",
       0,
       {"400", "shell"},
       "pid 400 is refused: it is the controller's parent\n" + usage},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"emulation_control"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<WatchedProcess> watched;
    std::ostringstream out;
    const ControllerIdentity me{500, 400, c.uid};
    EXPECT_EQ(c.output.empty(),
              readWatchList(static_cast<int>(argv.size()), argv.data(), me, owner_of, watched, out))
        << c.name;
    EXPECT_EQ(c.output, out.str()) << c.name;
  }
}

// The status line is redrawn each second; when the provider ends, the line shows it, the
// shutdown lines follow and the engine gets SIGTERM at once.
TEST_F(EmulationControllerTest, ProviderEndingEndsTheEngine) {
  processes_.processes[1234] = {};
  processes_.processes[1240] = {2.5, false};
  EXPECT_EQ(
      "\n"
      "\r[ 1234 : ok ] [ 1240 : ok ] [ time : 0 ]"
      "\r[ 1234 : ok ] [ 1240 : ok ] [ time : 1 ]"
      "\r[ 1234 : ok ] [ 1240 : ok ] [ time : 2 ]"
      "\r[ 1234 : ok ] [ 1240 : exited ] [ time : 3 ]\n\n"
      "proccess 1240 has exited\n"
      "shutting down the rest of processes and finishing emulation, please wait\n",
      run({1234, 1240}));
  EXPECT_EQ((std::vector<Signal>{{1234, SIGTERM, 3}}), processes_.signals);
  EXPECT_EQ(std::vector<double>{4}, queue_.drained_at) << "checked again one second later";
}

// A process that ignores SIGTERM is checked at once and after each of nine sleeps; after the
// tenth it is named and killed.
TEST_F(EmulationControllerTest, ProcessIgnoringSigtermIsKilledAfterTenSeconds) {
  processes_.processes[1234] = {kNever, true};
  processes_.processes[1240] = {0.5, false};
  processes_.processes[1250] = {};
  const std::string out = run({1234, 1240, 1250});
  EXPECT_EQ(
      "\n"
      "\r[ 1234 : ok ] [ 1240 : ok ] [ 1250 : ok ] [ time : 0 ]"
      "\r[ 1234 : ok ] [ 1240 : exited ] [ 1250 : ok ] [ time : 1 ]\n\n"
      "proccess 1240 has exited\n"
      "shutting down the rest of processes and finishing emulation, please wait\n"
      "process with pid 1234 is not responding, force quitting it\n",
      out);
  EXPECT_EQ((std::vector<Signal>{{1234, SIGTERM, 1}, {1250, SIGTERM, 1}, {1234, SIGKILL, 11}}),
            processes_.signals);
  EXPECT_EQ(std::vector<double>{11}, queue_.drained_at);
}

// Records still queued when the provider ends reach the engine before it is ended.
TEST_F(EmulationControllerTest, EngineTakesTheQueuedRecordsBeforeItIsEnded) {
  processes_.processes[1234] = {};
  processes_.processes[1240] = {0.5, false};
  queue_.engine = 1234;
  queue_.records = 10;
  queue_.rate = 0.5;  // a slow engine: one record every two seconds
  const std::string out = run({1234, 1240});
  EXPECT_EQ(std::string::npos, out.find("the input queue still holds")) << out;
  ASSERT_EQ(1u, processes_.signals.size());
  EXPECT_EQ(SIGTERM, processes_.signals[0].signal);
  EXPECT_NEAR(20, processes_.signals[0].time, 0.11) << "the tenth record is taken at 20 s";
}

// An engine that stops taking records is ended once ten seconds pass without progress.
TEST_F(EmulationControllerTest, StalledEngineIsEndedAfterTenSecondsWithoutProgress) {
  processes_.processes[1234] = {};
  processes_.processes[1240] = {0.5, false};
  queue_.engine = 1234;
  queue_.records = 10;
  queue_.rate = 1;
  queue_.stops_at = 4;  // four records taken, then none
  const std::string out = run({1234, 1240});
  EXPECT_NE(std::string::npos,
            out.find("please wait\n"
                     "the input queue still holds 6 records after ten seconds without progress\n"))
      << out;
  ASSERT_EQ(1u, processes_.signals.size());
  EXPECT_NEAR(14, processes_.signals[0].time, 0.11);
}

// An interrupt ends every process at once, without waiting for the queue, and the input queue
// is drained and removed.
TEST_F(EmulationControllerTest, InterruptEndsEveryProcessAtOnce) {
  processes_.processes[1234] = {};
  processes_.processes[1240] = {};
  processes_.interrupt_at = 1.5;
  queue_.engine = 1234;
  queue_.records = 5;
  queue_.rate = 1;
  EXPECT_EQ(
      "\n"
      "\r[ 1234 : ok ] [ 1240 : ok ] [ time : 0 ]"
      "\r[ 1234 : ok ] [ 1240 : ok ] [ time : 1 ]\n\n"
      "interrupt received\n"
      "shutting down the all processes and finishing emulation, please wait\n",
      run({1234, 1240}));
  EXPECT_EQ((std::vector<Signal>{{1234, SIGTERM, 1.5}, {1240, SIGTERM, 1.5}}), processes_.signals);
  EXPECT_EQ(std::vector<double>{2.5}, queue_.drained_at);
}

// A process that cannot be checked (EPERM) is named once and taken as running, not as ended;
// once it can be checked again it shows "ok", and the other's end at 2.5 s ends the replay. A
// process that stays unknown gets SIGTERM and, never found ended, SIGKILL after the grace.
TEST_F(EmulationControllerTest, ProcessThatCannotBeCheckedIsNotTakenAsEnded) {
  processes_.processes[1234] = {2.5, false};
  processes_.processes[1240] = {};
  processes_.foreign_until[1240] = 1.5;
  EXPECT_EQ(
      "\n"
      "cannot check process 1240: Operation not permitted; it is taken as running\n"
      "\r[ 1234 : ok ] [ 1240 : unknown ] [ time : 0 ]"
      "\r[ 1234 : ok ] [ 1240 : unknown ] [ time : 1 ]"
      "\r[ 1234 : ok ] [ 1240 : ok ] [ time : 2 ]"
      "\r[ 1234 : exited ] [ 1240 : ok ] [ time : 3 ]\n\n"
      "proccess 1234 has exited\n"
      "shutting down the rest of processes and finishing emulation, please wait\n",
      run({1234, 1240}));
  EXPECT_EQ((std::vector<Signal>{{1240, SIGTERM, 3}}), processes_.signals);

  // Foreign from the start, and again during the grace after SIGTERM.
  processes_ = FakeProcesses{};
  queue_.drained_at.clear();
  processes_.processes[1234] = {0.5, false};
  processes_.processes[1240] = {kNever, true};
  processes_.foreign_until[1240] = kNever;
  EXPECT_EQ(
      "\n"
      "cannot check process 1240: Operation not permitted; it is taken as running\n"
      "\r[ 1234 : ok ] [ 1240 : unknown ] [ time : 0 ]"
      "\r[ 1234 : exited ] [ 1240 : unknown ] [ time : 1 ]\n\n"
      "proccess 1234 has exited\n"
      "shutting down the rest of processes and finishing emulation, please wait\n"
      "process with pid 1240 is not responding, force quitting it\n",
      run({1234, 1240}));
  EXPECT_EQ((std::vector<Signal>{{1240, SIGTERM, 1}, {1240, SIGKILL, 11}}), processes_.signals);
  EXPECT_EQ(std::vector<double>{11}, queue_.drained_at);
}

// The progress file says what the controller saw before it acts on it: the process it found
// ended (or the interrupt) is written before any process is signalled, the records the engine
// left behind before the others are ended, and the end once everything is done.
TEST_F(EmulationControllerTest, ProgressTellsEachFactBeforeTheControllerActsOnIt) {
  const auto text = [](const char* ended, int interrupted, int left, int finished) {
    return std::string("watching 1\nended ") + ended + "\ninterrupted " +
           std::to_string(interrupted) + "\nrecords_left " + std::to_string(left) + "\nfinished " +
           std::to_string(finished) + "\n";
  };
  const struct {
    const char* name;
    double provider_ends;
    double interrupt_at;
    double engine_stops_at;  // the engine takes no record after this time
    std::vector<RecordedProgress::Write> writes;
  } cases[] = {
      {"the provider ends",
       2.5,
       kNever,
       kNever,
       {{text("-", 0, 0, 0), 0}, {text("1240", 0, 0, 0), 0}, {text("1240", 0, 0, 1), 1}}},
      {"an interrupt",
       kNever,
       1.5,
       kNever,
       {{text("-", 0, 0, 0), 0}, {text("-", 1, 0, 0), 0}, {text("-", 1, 0, 1), 2}}},
      {"the engine leaves records queued",
       0.5,
       kNever,
       2,
       {{text("-", 0, 0, 0), 0},
        {text("1240", 0, 0, 0), 0},
        {text("1240", 0, 8, 0), 0},
        {text("1240", 0, 8, 1), 1}}},
  };
  for (const auto& c : cases) {
    processes_ = FakeProcesses{};
    queue_.last = 0;
    progress_.writes.clear();
    processes_.processes[1234] = {};
    processes_.processes[1240] = {c.provider_ends, false};
    processes_.interrupt_at = c.interrupt_at;
    queue_.engine = 1234;
    queue_.records = 10;
    queue_.rate = 1;
    queue_.stops_at = c.engine_stops_at;
    run({1234, 1240});
    ASSERT_EQ(c.writes.size(), progress_.writes.size()) << c.name;
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      EXPECT_EQ(c.writes[i].text, progress_.writes[i].text) << c.name << ", write " << i;
      EXPECT_EQ(c.writes[i].signals_before, progress_.writes[i].signals_before)
          << c.name << ", write " << i;
    }
  }
}

TEST(ControllerProgress, NamesTheEndedProcessOrADash) {
  ControllerState state;
  EXPECT_EQ("watching 1\nended -\ninterrupted 0\nrecords_left 0\nfinished 0\n",
            formatControllerProgress(state));
  state = {4242, true, 17, true};
  EXPECT_EQ("watching 1\nended 4242\ninterrupted 1\nrecords_left 17\nfinished 1\n",
            formatControllerProgress(state));
}

TEST_F(EmulationControllerTest, WithoutProcessesOnlyTheTimeIsShownUntilAnInterrupt) {
  processes_.interrupt_at = 2.2;
  EXPECT_EQ(
      "\n\r[ time : 0 ]\r[ time : 1 ]\r[ time : 2 ]\n\n"
      "interrupt received\n"
      "shutting down the all processes and finishing emulation, please wait\n",
      run({}));
  EXPECT_TRUE(processes_.signals.empty());
  EXPECT_EQ(std::vector<double>{2.2}, queue_.drained_at);
}

}  // namespace

}  // namespace tolmo
