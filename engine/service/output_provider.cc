#include "engine/service/output_provider.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>

#include "engine/service/interrupt.h"

namespace {
// An absolute time long past: a timed send with it never blocks.
const timespec kImmediately{0, 0};
}  // namespace

Output_provider::Output_provider(std::ostream& out)
    : tolmo::QueueEndpoint("Output_provider", tolmo::kOutputQueueName, O_WRONLY,
                           sizeof(CTolmoOutput), out) {}

int Output_provider::send_output(const CTolmoOutput& output) {
  for (;;) {
    // A record that fits goes out even when an interrupt is pending, so that the cycle in
    // progress completes; only a wait for room is cut short.
    if (mq_timedsend(mq_, reinterpret_cast<const char*>(&output), sizeof output, 0,
                     &kImmediately) == 0) {
      return 0;
    }
    if (errno != ETIMEDOUT) break;
    const tolmo::WaitResult wait = waitUntilReady(POLLOUT);
    if (wait == tolmo::WaitResult::kInterrupted) return 1;
    if (wait == tolmo::WaitResult::kFailed) break;
  }
  printFailure("failed to write output to mq");
  return 1;
}
