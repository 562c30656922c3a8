#include "engine/service/input_receiver.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>

#include "engine/service/interrupt.h"

namespace {
// An absolute time long past: a timed receive with it never blocks.
const timespec kImmediately{0, 0};
}  // namespace

Input_receiver::Input_receiver(std::ostream& out)
    : tolmo::QueueEndpoint("Input_receiver", tolmo::kInputQueueName, O_RDONLY, sizeof(CTolmoInput),
                           out) {}

int Input_receiver::read_input(CTolmoInput& input) {
  static const char kFailed[] = "mq_receive failed";
  if (mq_ == -1) {
    errno = EBADF;
    printFailure(kFailed);
    return 1;
  }
  tick();  // every record read, so that a feed the gate skips keeps the service alive too
  bool wait = false;
  for (;;) {
    if (wait) {
      // Waiting in ppoll rather than in the receive lets an interrupt end the wait at once.
      const tolmo::WaitResult result = waitUntilReady(POLLIN);
      if (result == tolmo::WaitResult::kInterrupted) return 1;
      if (result == tolmo::WaitResult::kFailed) break;
    } else if (tolmo::interruptRequested() ||
               (++records_without_wait_ % kInterruptLookEvery == 0 && tolmo::interruptPending())) {
      return 1;
    }
    const ssize_t size =
        mq_timedreceive(mq_, reinterpret_cast<char*>(&input), sizeof input, nullptr, &kImmediately);
    if (size == static_cast<ssize_t>(sizeof input)) return 0;
    if (size < 0 && errno == ETIMEDOUT) {  // none waiting, or someone else took the record
      wait = true;
      continue;
    }
    if (size >= 0) errno = EBADMSG;  // a message of another length is no record
    break;
  }
  printFailure(kFailed);
  return 1;
}
