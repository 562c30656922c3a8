// emulation_control: watches the processes of a replay (up to three "pid name" pairs), shows
// a status line every second and, when one of them ends or on Ctrl-C, ends the others and
// drains and removes the input queue. Pids it must not signal (0, 1, its own, its parent's and,
// unless it runs as root, other users' processes) are usage errors: exit status 1.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

#include "engine/runtime/command_line.h"
#include "tools/emulation_controller.h"
#include "tools/input_queue_watch.h"
#include "tools/process_control.h"

namespace tolmo {

namespace {

volatile sig_atomic_t interrupt_received = 0;

// Only records the interrupt: the shutdown runs in the main loop.
void handle_interrupt(int /*signal*/) { interrupt_received = 1; }

bool installSigintHandler() {
  struct sigaction action {};
  action.sa_handler = handle_interrupt;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0;
}

}  // namespace

}  // namespace tolmo

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{
      "emulation_control",
      "usage: emulation_control PID NAME [PID NAME [PID NAME]]\n"
      "Watches up to three processes of a replay and shows their state every second. When one\n"
      "of them ends, or on Ctrl-C, it ends the others (SIGTERM, SIGKILL ten seconds later) and\n"
      "empties and removes the input queue.\n"};
  if (const auto answered = tolmo::answerCommonOptions(argc, argv, help, std::cout, std::cerr)) {
    return *answered;
  }
  std::vector<tolmo::WatchedProcess> watched;
  const tolmo::ControllerIdentity me{getpid(), getppid(), getuid()};
  if (!tolmo::readWatchList(argc, argv, me, tolmo::processOwner, watched, std::cout)) return 1;
  std::vector<pid_t> pids;
  for (const auto& process : watched) {
    std::cout << "watching for proccess " << process.name << " with pid " << process.pid
              << std::endl;
    pids.push_back(process.pid);
  }
  if (!tolmo::installSigintHandler()) {
    std::cout << "failed to set interrupt handler, error: " << std::strerror(errno) << std::endl;
    return 1;
  }
  tolmo::PosixInputQueueWatch queue(std::cout);
  tolmo::PosixProcessControl control;
  tolmo::EmulationController controller(pids, control, queue, std::cout,
                                        [] { return tolmo::interrupt_received != 0; });
  return controller.run();
}
