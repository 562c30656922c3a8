#include "engine/service/interrupt.h"

#include <poll.h>

#include <cerrno>
#include <csignal>

namespace tolmo {

namespace {

volatile sig_atomic_t g_interrupt = 0;
bool g_installed = false;
sigset_t g_wait_mask;  // the mask in force during a wait: both signals unblocked

void handle_interrupt(int /*signal*/) { g_interrupt = 1; }

sigset_t interruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

int installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = handle_interrupt;
  action.sa_mask = interruptSignals();
  if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0) {
    return 1;
  }
  const sigset_t blocked = interruptSignals();
  sigset_t previous;
  if (sigprocmask(SIG_BLOCK, &blocked, &previous) != 0) return 1;
  g_wait_mask = previous;
  sigdelset(&g_wait_mask, SIGINT);
  sigdelset(&g_wait_mask, SIGTERM);
  g_installed = true;
  return 0;
}

bool interruptRequested() { return g_interrupt != 0; }

bool interruptPending() {
  sigset_t pending;
  if (!g_installed || sigpending(&pending) != 0) return false;
  if (sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1) g_interrupt = 1;
  return g_interrupt != 0;
}

WaitResult waitForQueue(int fd, short events, int timeout_ms) {
  const timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  for (;;) {
    // With the signals blocked the flag cannot change between this test and ppoll, which
    // unblocks them atomically.
    if (interruptRequested()) return WaitResult::kInterrupted;
    pollfd queue{fd, events, 0};
    const int ready =
        ppoll(&queue, 1, timeout_ms < 0 ? nullptr : &timeout, g_installed ? &g_wait_mask : nullptr);
    // A queue that is ready makes ppoll return without delivering a pending signal, so with
    // records arriving without a break the signal would wait for ever: look for it.
    if (ready > 0 && interruptPending()) return WaitResult::kInterrupted;
    if (ready > 0) return WaitResult::kReady;
    if (ready < 0 && errno != EINTR) return WaitResult::kFailed;
    if (timeout_ms >= 0 && !interruptRequested()) return WaitResult::kTimedOut;
  }
}

}  // namespace tolmo
