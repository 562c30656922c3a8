/*
 * Implements the queue end: prepare opens or creates the queue, and clear_mq or keepQueueName ends
 * it; the destructor closes whatever is still open. waitUntilReady keeps polling while the wait
 * times out and calls the tick after each timeout. Failures set failed_ and print the errno text.
 */
#include "engine/service/queue_endpoint.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tolmo {

void printErrnoLine(std::ostream& out, const std::string& text) {
  // errno is saved before any stream output can overwrite it.
  const int error = errno;
  out << text << std::strerror(error) << std::endl;
}

QueueEndpoint::QueueEndpoint(const char* label, const char* name, int flags,
                             std::size_t message_size, std::ostream& out)
    : out_(out), label_(label), name_(name), flags_(flags), message_size_(message_size) {}

QueueEndpoint::~QueueEndpoint() {
  if (mq_ != -1) mq_close(mq_);
  // keepQueueName clears unlink_at_end_, so after it the queue name outlives the endpoint.
  if (unlink_at_end_) mq_unlink(name_);
}

void QueueEndpoint::keepQueueName() {
  if (mq_ != -1) mq_close(mq_);
  mq_ = -1;
  unlink_at_end_ = false;
}

int QueueEndpoint::prepare() {
  mq_attr attributes{};
  attributes.mq_maxmsg = kQueueCapacity;
  attributes.mq_msgsize = static_cast<long>(message_size_);
  // O_CREAT lets either side open first; the attributes take effect only when this call creates
  // the queue.
  mq_ = mq_open(name_, flags_ | O_CREAT, kQueueMode, &attributes);
  if (mq_ == -1) {
    printFailure("mq_open failed");
    return 1;
  }
  out_ << label_ << ": mq_open success" << std::endl;
  return 0;
}

void QueueEndpoint::clear_mq() {
  if (mq_ != -1) {
    if (mq_close(mq_) == 0) {
      out_ << label_ << ": mq_close success" << std::endl;
    } else {
      printFailure("mq_close failed");
    }
    // Reset even when the close fails, so the destructor does not close it again.
    mq_ = -1;
  }
  if (mq_unlink(name_) == 0) {
    out_ << label_ << ": mq_unlink success" << std::endl;
  } else {
    printFailure("mq_unlink failed");
  }
}

void QueueEndpoint::setWaitTick(std::function<void()> tick, std::chrono::milliseconds period) {
  tick_ = std::move(tick);
  // With no tick, -1 is handed to the wait as its timeout: no limit.
  tick_ms_ = tick_ ? static_cast<int>(period.count()) : -1;
}

WaitResult QueueEndpoint::waitUntilReady(short events) {
  for (;;) {
    const WaitResult result = waitForQueue(mq_, events, tick_ms_);
    if (result != WaitResult::kTimedOut) return result;
    tick();
  }
}

void QueueEndpoint::printFailure(const char* what) {
  failed_ = true;
  printErrnoLine(out_, std::string(label_) + ": " + what + ", error: ");
}

}  // namespace tolmo
