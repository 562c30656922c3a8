// What the emulation controller asks of the system about processes and time, behind an
// interface so that its watch and shutdown run in tests with a fake. The POSIX version tests
// processes with kill(pid, 0), signals them with kill and sleeps with nanosleep.
#ifndef TOLMO_TOOLS_PROCESS_CONTROL_H_
#define TOLMO_TOOLS_PROCESS_CONTROL_H_

#include <sys/types.h>

namespace tolmo {

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // False once the process has ended (or cannot be signalled).
  virtual bool isRunning(pid_t pid) = 0;
  // Sends `signal`; a process that no longer exists is no error.
  virtual void sendSignal(pid_t pid, int signal) = 0;
  // Sleeps the whole time, whatever signals arrive.
  virtual void sleep(double seconds) = 0;
  // Sleeps up to `seconds`; a caught signal ends the sleep early.
  virtual void waitTick(double seconds) = 0;
};

class PosixProcessControl : public ProcessControl {
 public:
  // An ended process whose parent has not collected it yet still answers kill(pid, 0); it
  // counts as ended too.
  bool isRunning(pid_t pid) override;
  void sendSignal(pid_t pid, int signal) override;
  void sleep(double seconds) override;
  void waitTick(double seconds) override;
};

// True when /proc shows the process as ended but not yet collected by its parent.
bool isZombie(pid_t pid);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_PROCESS_CONTROL_H_
