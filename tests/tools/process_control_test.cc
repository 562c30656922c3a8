// The system's answers about processes as the controller reads them: a running process, one
// that has ended but is not yet collected, one already collected, one of another user (which
// may still run), and the owner of a process.
#include "tools/process_control.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace tolmo {

namespace {

constexpr uid_t kNobody = 65534;

pid_t startSleeper() {
  const pid_t pid = fork();
  if (pid == 0) {
    pause();
    _exit(0);
  }
  return pid;
}

// Waits until the child has ended without collecting it.
void waitUntilZombie(pid_t pid) {
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
}

void collect(pid_t pid) { waitpid(pid, nullptr, 0); }

TEST(PosixProcessControl, RunningEndedAndCollectedProcesses) {
  PosixProcessControl control;
  const pid_t running = startSleeper();
  const pid_t zombie = fork();
  if (zombie == 0) _exit(0);
  waitUntilZombie(zombie);
  const pid_t collected = fork();
  if (collected == 0) _exit(0);
  collect(collected);
  const struct {
    const char* name;
    pid_t pid;
    ProcessState state;
  } cases[] = {
      {"running", running, ProcessState::kRunning},
      {"ended, not collected", zombie, ProcessState::kEnded},
      {"collected", collected, ProcessState::kEnded},
  };
  for (const auto& c : cases) {
    const ProcessCheck check = control.check(c.pid);
    EXPECT_EQ(static_cast<int>(c.state), static_cast<int>(check.state)) << c.name;
    EXPECT_EQ(0, check.error) << c.name;
  }
  kill(running, SIGKILL);
  collect(running);
  collect(zombie);
}

// kill(pid, 0) on another user's process fails with EPERM: the process may well run, so it is
// unknown, not ended. As root, a child that has given up root checks the test process.
TEST(PosixProcessControl, ProcessOfAnotherUserIsUnknownNotEnded) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const pid_t me = getpid();
  const pid_t checker = fork();
  if (checker == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(10);
    PosixProcessControl control;
    const ProcessCheck check = control.check(me);
    _exit(check.state == ProcessState::kUnknown && check.error == EPERM ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(checker, waitpid(checker, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "10: could not become user 65534";
}

TEST(ProcessOwner, IsTheUserOfTheProcess) {
  uid_t owner = 1;
  ASSERT_TRUE(processOwner(getpid(), owner));
  EXPECT_EQ(geteuid(), owner);
  const pid_t collected = fork();
  if (collected == 0) _exit(0);
  collect(collected);
  EXPECT_FALSE(processOwner(collected, owner)) << "a collected process has no owner";
  if (geteuid() != 0) return;
  const pid_t other = fork();
  if (other == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(10);
    pause();
    _exit(0);
  }
  // The child takes its user at once; give it a bounded while.
  for (int i = 0; i < 500 && processOwner(other, owner) && owner != kNobody; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(processOwner(other, owner));
  EXPECT_EQ(kNobody, owner);
  kill(other, SIGKILL);
  collect(other);
}

}  // namespace

}  // namespace tolmo
