/*
 * Sends and receives on a queue by first trying with a deadline already past, so the call never
 * blocks. On ETIMEDOUT, QueuePatience either sleeps so the caller can retry, or declines so the
 * caller makes the ordinary blocking call. Each moved record is counted, and that count resizes
 * the next sleep.
 */
#include "tools/queue_patience.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace tolmo {

namespace {

// An absolute time long past: a timed call with it never blocks.
const timespec kImmediately{0, 0};

void nanosleepFor(std::chrono::microseconds duration) {
  const timespec wait{0, static_cast<long>(duration.count()) * 1000};
  nanosleep(&wait, nullptr);  // a signal may end it early: the caller tries again anyway
}

}  // namespace

QueuePatience::QueuePatience() : sleep_(nanosleepFor) {
  prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);  // nanoseconds; on failure the default stays
}

bool QueuePatience::sleepInstead() {
  using std::chrono::microseconds;
  if (slept_) {
    // Example: if next_ was 100 µs and 4 records moved during it, the next sleep is 100*8/4 = 200
    // µs. If nothing moved, the sleep doubles, up to kLongest, and adds to idle_.
    if (moved_ == 0) {
      idle_ += next_;
      next_ = std::min(next_ * 2, kLongest);
    } else {
      idle_ = microseconds{0};
      next_ = std::clamp(microseconds{next_.count() * kAimedMoves / moved_}, kShortest, kLongest);
    }
  }
  // The reset clears slept_, so the first sleep after the blocking call is not resized from a
  // stale count.
  if (idle_ >= kGiveUp) {
    idle_ = microseconds{0};
    slept_ = false;
    moved_ = 0;
    return false;
  }
  sleep_(next_);
  slept_ = true;
  moved_ = 0;
  return true;
}

int sendPatiently(mqd_t queue, const char* bytes, std::size_t size, QueuePatience& patience) {
  for (;;) {
    int result = mq_timedsend(queue, bytes, size, 0, &kImmediately);
    if (result != 0 && errno == ETIMEDOUT && !patience.sleepInstead()) {
      result = mq_send(queue, bytes, size, 0);
    }
    if (result == 0) {
      patience.moved();
      return 0;
    }
    // An EINTR from the blocking send, or an ETIMEDOUT after a sleep, loops back to another
    // immediate attempt.
    if (errno != ETIMEDOUT && errno != EINTR) return -1;
  }
}

ssize_t receivePatiently(mqd_t queue, char* buffer, std::size_t size, QueuePatience& patience) {
  for (;;) {
    ssize_t result = mq_timedreceive(queue, buffer, size, nullptr, &kImmediately);
    if (result < 0 && errno == ETIMEDOUT && !patience.sleepInstead()) {
      result = mq_receive(queue, buffer, size, nullptr);
    }
    if (result >= 0) {
      patience.moved();
      return result;
    }
    // Unlike sending, an EINTR from the blocking receive is returned to the caller rather than
    // retried.
    if (errno != ETIMEDOUT) return -1;
  }
}

}  // namespace tolmo
