/*
 * Parses and vets the watch list, then runs the controller loop. Each tick it checks the interrupt
 * flag, polls every watched process through ProcessControl and redraws the status line. The first
 * ended process, or an interrupt, starts a shutdown; after an exit it first waits while the engine
 * keeps taking records from the input queue. cleanup then sends SIGTERM, polls for up to ten
 * seconds, sends SIGKILL to the processes that remain and drains the queue through
 * InputQueueWatch. pids_state is shared by the loop, print_state and the shutdown path.
 */
#include "tools/emulation_controller.h"

#include <signal.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace tolmo {

namespace {

constexpr double kTick = 1.0;         // status line period, seconds
constexpr int kGraceSleeps = 10;      // one-second sleeps a process gets after SIGTERM
constexpr double kQueuePoll = 0.1;    // seconds between looks at the input queue
// At kQueuePoll seconds a poll, 100 polls without the queue count falling make ten seconds.
constexpr int kIdleQueuePolls = 100;  // ten seconds without progress
// These three values are the codes held in pids_state.
constexpr int kStateRunning = 0;
constexpr int kStateEnded = 1;
// Set by hasEnded when a check fails; print_state shows it as "unknown".
constexpr int kStateUnchecked = 2;

bool parsePid(const char* text, pid_t& pid) {
  // A digit must come first, so strtol cannot accept a sign or leading whitespace.
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  // errno is cleared so that an ERANGE from this strtol call is not confused with an earlier
  // error.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // Trailing text, overflow or a value above INT_MAX is rejected: "12a" and "99999999999" both
  // fail.
  if (*end != '\0' || errno != 0 || value < 0 || value > INT_MAX) return false;
  pid = static_cast<pid_t>(value);
  return true;
}

}  // namespace

std::string formatControllerProgress(const ControllerState& state) {
  // A zero ended pid is written as "-", because no real watched pid can be 0 after refusalReason.
  return "watching 1\nended " + (state.ended > 0 ? std::to_string(state.ended) : "-") +
         "\ninterrupted " + (state.interrupted ? "1" : "0") + "\nrecords_left " +
         std::to_string(state.records_left) + "\nfinished " + (state.finished ? "1" : "0") + "\n";
}

bool parseWatchList(int argc, const char* const argv[], std::vector<WatchedProcess>& watched) {
  // argc counts the program name, so argc 5 means two pairs and argc 8 fails as unpaired; argc 1
  // is accepted and gives an empty list.
  if (argc < 1 || (argc - 1) % 2 != 0 || (argc - 1) / 2 > kMaxWatched) return false;
  watched.clear();
  for (int i = 1; i < argc; i += 2) {
    WatchedProcess process{0, argv[i + 1]};
    // A bad pid returns false and leaves the pairs read so far in watched.
    if (!parsePid(argv[i], process.pid)) return false;
    watched.push_back(process);
  }
  return true;
}

std::string refusalReason(pid_t pid, const ControllerIdentity& me, const OwnerLookup& owner_of) {
  const std::string refused = "pid " + std::to_string(pid) + " is refused: ";
  if (pid == 0) return refused + "it stands for the controller's own process group";
  if (pid == 1) return refused + "it is the init process";
  if (pid == me.self) return refused + "it is the controller itself";
  if (pid == me.parent) return refused + "it is the controller's parent";
  uid_t owner = 0;
  // The owner check runs only for a non-root caller whose lookup succeeds; an owner that cannot be
  // looked up lets the pid through.
  if (me.uid != 0 && owner_of(pid, owner) && owner != me.uid) {
    return refused + "it belongs to user " + std::to_string(owner) +
           ", the controller runs as user " + std::to_string(me.uid);
  }
  return "";
}

bool readWatchList(int argc, const char* const argv[], const ControllerIdentity& me,
                   const OwnerLookup& owner_of, std::vector<WatchedProcess>& watched,
                   std::ostream& out) {
  bool usable = parseWatchList(argc, argv, watched);
  if (usable) {
    // Every pid is checked, so all refused pids are reported, not only the first.
    for (const auto& process : watched) {
      const std::string reason = refusalReason(process.pid, me, owner_of);
      if (reason.empty()) continue;
      out << reason << std::endl;
      usable = false;
    }
  }
  if (usable) return true;
  // The usage text follows both a parse failure and a refusal.
  out << "incorrect input parameters" << std::endl;
  out << "usage:" << std::endl;
  out << argv[0] << " pid name [pid name [pid name]]" << std::endl;
  return false;
}

// pids_state starts at running (0), so a process that cannot be checked on the first tick still
// gets its message.
EmulationController::EmulationController(const std::vector<pid_t>& watched_pids,
                                         ProcessControl& control, InputQueueWatch& queue,
                                         std::ostream& out,
                                         std::function<bool()> interrupt_received,
                                         ProgressSink* progress)
    : number_of_controlled_ps(static_cast<int>(watched_pids.size())),
      pids(watched_pids),
      pids_state(watched_pids.size(), 0),
      control_(control),
      queue_(queue),
      out_(out),
      interrupt_received_(std::move(interrupt_received)),
      progress_(progress) {}

void EmulationController::writeProgress() {
  if (progress_ != nullptr) progress_->write(formatControllerProgress(state_));
}

int EmulationController::run() {
  out_ << std::endl;
  writeProgress();
  for (long tick = 0;; ++tick) {
    // The flag is checked again after the poll because findEndedProcess returns -1 when an
    // interrupt arrives during it; without the second check, a status line would be drawn first.
    if (interrupted()) return shutDownAfterInterrupt();
    const int ended = findEndedProcess();
    if (ended >= 0) return shutDownAfterExit(ended, tick);
    if (interrupted()) return shutDownAfterInterrupt();
    print_state(tick);
    // tick counts waits, so the time shown is in seconds only as far as waitTick keeps the pace.
    control_.waitTick(kTick);
  }
}

void EmulationController::print_state(long tick) {
  // The carriage return moves back to the start of the line, so each status line overwrites the
  // last.
  out_ << '\r';
  for (int i = 0; i < number_of_controlled_ps; ++i) {
    const int state = pids_state[i];
    out_ << "[ " << pids[i] << " : "
         << (state == kStateEnded       ? "exited"
             : state == kStateUnchecked ? "unknown"
                                        : "ok")
         << " ] ";
  }
  out_ << "[ time : " << tick << " ]" << std::flush;
  status_line_open_ = true;
}

int EmulationController::findEndedProcess() {
  for (int i = 0; i < number_of_controlled_ps && !interrupted(); ++i) {
    // An ended process found after the flag rises yields -1, so run takes the interrupt path
    // instead.
    if (hasEnded(i)) return interrupted() ? -1 : i;
  }
  return -1;
}

bool EmulationController::hasEnded(int index) {
  const ProcessCheck check = control_.check(pids[index]);
  // hasEnded does not mark a process as ended; shutDownAfterExit and markEndedProcesses do that.
  if (check.state == ProcessState::kEnded) return true;
  if (check.state == ProcessState::kRunning) {
    pids_state[index] = kStateRunning;
    return false;
  }
  // Only the change into the unchecked state prints a message; repeated failures stay silent until
  // a running result resets the state.
  if (pids_state[index] != kStateUnchecked) {
    // An open status line is ended first, so the message does not start in the middle of it.
    if (status_line_open_) out_ << '\n';
    status_line_open_ = false;
    out_ << "cannot check process " << pids[index] << ": " << std::strerror(check.error)
         << "; it is taken as running" << std::endl;
    pids_state[index] = kStateUnchecked;
  }
  return false;
}

int EmulationController::shutDownAfterExit(int index, long tick) {
  // Marking the process makes the final status show "exited" and makes cleanup skip signalling it.
  pids_state[index] = kStateEnded;
  print_state(tick);
  out_ << "\n\n";
  status_line_open_ = false;
  out_ << "proccess " << pids[index] << " has exited" << std::endl;
  out_ << "shutting down the rest of processes and finishing emulation, please wait" << std::endl;
  // The ended pid is written to the progress file before the wait and before any signal.
  state_.ended = pids[index];
  writeProgress();
  waitUntilInputTaken();
  cleanup();
  return 0;
}

int EmulationController::shutDownAfterInterrupt() {
  out_ << "\n\n";
  status_line_open_ = false;
  out_ << "interrupt received" << std::endl;
  out_ << "shutting down the all processes and finishing emulation, please wait" << std::endl;
  state_.interrupted = true;
  writeProgress();
  // An interrupt skips waitUntilInputTaken and goes straight to signalling the others.
  cleanup();
  return 0;
}

// Records still queued would be lost when the engine is ended; give it the time to take them
// as long as it makes progress.
void EmulationController::waitUntilInputTaken() {
  long left = queue_.queued();
  // The wait also stops on an interrupt. For example, with 50 records queued and 100 polls in
  // which the count never falls, it reports 50 left after about ten seconds.
  for (int idle = 0; left > 0 && !interrupted();) {
    if (idle == kIdleQueuePolls) {
      out_ << "the input queue still holds " << left
           << " records after ten seconds without progress" << std::endl;
      state_.records_left = left;
      writeProgress();
      return;
    }
    control_.sleep(kQueuePoll);
    const long now = queue_.queued();
    // Only a drop in the count resets idle; a count that stays the same or rises counts as an idle
    // poll.
    idle = now < left ? 0 : idle + 1;
    left = now;
  }
}

void EmulationController::cleanup() {
  for (int i = 0; i < number_of_controlled_ps; ++i) {
    // Processes already marked as ended are not signalled.
    if (pids_state[i] != kStateEnded) control_.sendSignal(pids[i], SIGTERM);
  }
  // Checked at once and after each of the first nine sleeps; the tenth sleep ends the grace.
  for (int sleeps = 0; sleeps < kGraceSleeps && !markEndedProcesses(); ++sleeps) {
    control_.sleep(kTick);
  }
  // Processes still not seen ended after the grace period are killed; when all ended early, this
  // loop sends nothing.
  for (int i = 0; i < number_of_controlled_ps; ++i) {
    if (pids_state[i] == kStateEnded) continue;
    out_ << "process with pid " << pids[i] << " is not responding, force quitting it" << std::endl;
    control_.sendSignal(pids[i], SIGKILL);
  }
  // The queue is drained and removed on both the exit path and the interrupt path.
  queue_.drainAndRemove();
  state_.finished = true;
  writeProgress();
}

bool EmulationController::markEndedProcesses() {
  bool all_ended = true;
  for (int i = 0; i < number_of_controlled_ps; ++i) {
    // Only processes not yet marked are checked again; once a process is found ended it stays
    // ended.
    if (pids_state[i] != kStateEnded && hasEnded(i)) pids_state[i] = kStateEnded;
    if (pids_state[i] != kStateEnded) all_ended = false;
  }
  return all_ended;
}

}  // namespace tolmo
