/*
 * Implements the POSIX process control on top of kill, nanosleep and /proc. check treats a process
 * that still answers kill(pid, 0) but shows as a zombie as ended; sleep resumes after signals
 * while waitTick does not.
 */
#include "tools/process_control.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace tolmo {

namespace {

timespec toTimespec(double seconds) {
  // Example: 1.5 seconds gives 1500000000 ns, split into 1 s and 500000000 ns.
  const long nanoseconds = static_cast<long>(seconds * 1e9);
  return {nanoseconds / 1000000000, nanoseconds % 1000000000};
}

}  // namespace

bool isZombie(pid_t pid) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream text;
  text << stat_file.rdbuf();
  const std::string stat = text.str();
  // "pid (command) state ...": the command may itself hold ") ", so take the last one.
  const std::size_t end_of_command = stat.rfind(") ");
  // A process whose stat file cannot be read yields empty text, so it counts as no zombie.
  if (end_of_command == std::string::npos || end_of_command + 2 >= stat.size()) return false;
  const char state = stat[end_of_command + 2];
  return state == 'Z' || state == 'X';
}

bool processOwner(pid_t pid, uid_t& owner) {
  struct stat info {};
  if (stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0) return false;
  owner = info.st_uid;
  return true;
}

ProcessCheck PosixProcessControl::check(pid_t pid) {
  if (kill(pid, 0) == 0) {
    return {isZombie(pid) ? ProcessState::kEnded : ProcessState::kRunning, 0};
  }
  const int error = errno;
  return {error == ESRCH ? ProcessState::kEnded : ProcessState::kUnknown,
          error == ESRCH ? 0 : error};
}

void PosixProcessControl::sendSignal(pid_t pid, int signal) { kill(pid, signal); }

void PosixProcessControl::sleep(double seconds) {
  timespec left = toTimespec(seconds);
  // nanosleep writes the unslept time back into left, so each retry after a signal sleeps only the
  // rest.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void PosixProcessControl::waitTick(double seconds) {
  const timespec duration = toTimespec(seconds);
  nanosleep(&duration, nullptr);
}

}  // namespace tolmo
