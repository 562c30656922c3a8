#include "tools/emulation_controller.h"

#include <signal.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kTick = 1.0;         // status line period, seconds
constexpr int kGraceSleeps = 10;      // one-second sleeps a process gets after SIGTERM
constexpr double kQueuePoll = 0.1;    // seconds between looks at the input queue
constexpr int kIdleQueuePolls = 100;  // ten seconds without progress
constexpr int kStateEnded = 1;

bool parsePid(const char* text, pid_t& pid) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || value <= 0 || value > INT_MAX) return false;
  pid = static_cast<pid_t>(value);
  return true;
}

}  // namespace

bool parseWatchList(int argc, const char* const argv[], std::vector<WatchedProcess>& watched) {
  if (argc < 1 || (argc - 1) % 2 != 0 || (argc - 1) / 2 > kMaxWatched) return false;
  watched.clear();
  for (int i = 1; i < argc; i += 2) {
    WatchedProcess process{0, argv[i + 1]};
    if (!parsePid(argv[i], process.pid)) return false;
    watched.push_back(process);
  }
  return true;
}

CEmulationController::CEmulationController(const std::vector<pid_t>& watched_pids,
                                           CProcessControl& control, CInputQueueWatch& queue,
                                           std::ostream& out,
                                           std::function<bool()> interrupt_received)
    : number_of_controlled_ps(static_cast<int>(watched_pids.size())),
      pids(watched_pids),
      pids_state(watched_pids.size(), 0),
      m_control(control),
      m_queue(queue),
      m_out(out),
      m_interrupt_received(std::move(interrupt_received)) {}

int CEmulationController::run() {
  m_out << std::endl;
  for (long tick = 0;; ++tick) {
    if (interrupted()) return shutDownAfterInterrupt();
    const int ended = findEndedProcess();
    if (ended >= 0) return shutDownAfterExit(ended, tick);
    if (interrupted()) return shutDownAfterInterrupt();
    print_state(tick);
    m_control.waitTick(kTick);
  }
}

void CEmulationController::print_state(long tick) {
  m_out << '\r';
  for (int i = 0; i < number_of_controlled_ps; ++i) {
    m_out << "[ " << pids[i] << " : " << (pids_state[i] == kStateEnded ? "exited" : "ok") << " ] ";
  }
  m_out << "[ time : " << tick << " ]" << std::flush;
}

int CEmulationController::findEndedProcess() {
  for (int i = 0; i < number_of_controlled_ps && !interrupted(); ++i) {
    if (!m_control.isRunning(pids[i])) return interrupted() ? -1 : i;
  }
  return -1;
}

int CEmulationController::shutDownAfterExit(int index, long tick) {
  pids_state[index] = kStateEnded;
  print_state(tick);
  m_out << "\n\n";
  m_out << "proccess " << pids[index] << " has exited" << std::endl;
  m_out << "shutting down the rest of processes and finishing emulation, please wait" << std::endl;
  waitUntilInputTaken();
  cleanup();
  return 0;
}

int CEmulationController::shutDownAfterInterrupt() {
  m_out << "\n\n";
  m_out << "interrupt received" << std::endl;
  m_out << "shutting down the all processes and finishing emulation, please wait" << std::endl;
  cleanup();
  return 0;
}

// Records still queued would be lost when the engine is ended; give it the time to take them
// as long as it makes progress.
void CEmulationController::waitUntilInputTaken() {
  long left = m_queue.queued();
  for (int idle = 0; left > 0 && !interrupted();) {
    if (idle == kIdleQueuePolls) {
      m_out << "the input queue still holds " << left
            << " records after ten seconds without progress" << std::endl;
      return;
    }
    m_control.sleep(kQueuePoll);
    const long now = m_queue.queued();
    idle = now < left ? 0 : idle + 1;
    left = now;
  }
}

void CEmulationController::cleanup() {
  for (int i = 0; i < number_of_controlled_ps; ++i) {
    if (pids_state[i] != kStateEnded) m_control.sendSignal(pids[i], SIGTERM);
  }
  // Checked at once and after each of the first nine sleeps; the tenth sleep ends the grace.
  for (int sleeps = 0; sleeps < kGraceSleeps && !markEndedProcesses(); ++sleeps) {
    m_control.sleep(kTick);
  }
  for (int i = 0; i < number_of_controlled_ps; ++i) {
    if (pids_state[i] == kStateEnded) continue;
    m_out << "process with pid " << pids[i] << " is not responding, force quitting it" << std::endl;
    m_control.sendSignal(pids[i], SIGKILL);
  }
  m_queue.drainAndRemove();
}

bool CEmulationController::markEndedProcesses() {
  bool all_ended = true;
  for (int i = 0; i < number_of_controlled_ps; ++i) {
    if (pids_state[i] != kStateEnded && !m_control.isRunning(pids[i])) {
      pids_state[i] = kStateEnded;
    }
    if (pids_state[i] != kStateEnded) all_ended = false;
  }
  return all_ended;
}
