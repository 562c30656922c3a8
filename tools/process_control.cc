#include "tools/process_control.h"

#include <signal.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace tolmo {

namespace {

timespec toTimespec(double seconds) {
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
  if (end_of_command == std::string::npos || end_of_command + 2 >= stat.size()) return false;
  const char state = stat[end_of_command + 2];
  return state == 'Z' || state == 'X';
}

bool PosixProcessControl::isRunning(pid_t pid) { return kill(pid, 0) == 0 && !isZombie(pid); }

void PosixProcessControl::sendSignal(pid_t pid, int signal) { kill(pid, signal); }

void PosixProcessControl::sleep(double seconds) {
  timespec left = toTimespec(seconds);
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void PosixProcessControl::waitTick(double seconds) {
  const timespec duration = toTimespec(seconds);
  nanosleep(&duration, nullptr);
}

}  // namespace tolmo
