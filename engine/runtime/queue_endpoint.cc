/*
 * Creates, closes and removes one POSIX message queue by name, reporting each step on standard
 * output. prepare() creates the queue if it is absent, sized for kQueueCapacity records of
 * message_size_ bytes. clear_mq() closes the descriptor, resets mq_ to -1 so the destructor does
 * not close it again, and unlinks the name.
 */
#include "engine/runtime/queue_endpoint.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace tolmo {

void printErrnoLine(const std::string& text) {
  // errno is copied first, since writing to the stream may change it before strerror reads it.
  const int error = errno;
  std::cout << text << std::strerror(error) << std::endl;
}

QueueEndpoint::QueueEndpoint(const char* label, const char* name, int flags,
                             std::size_t message_size)
    : label_(label), name_(name), flags_(flags), message_size_(message_size) {}

QueueEndpoint::~QueueEndpoint() {
  if (mq_ != -1) mq_close(mq_);
  mq_unlink(name_);
}

int QueueEndpoint::prepare() {
  mq_attr attributes{};
  attributes.mq_maxmsg = kQueueCapacity;
  attributes.mq_msgsize = static_cast<long>(message_size_);
  mq_ = mq_open(name_, flags_ | O_CREAT, kQueueMode, &attributes);
  if (mq_ == -1) {
    printFailure("mq_open failed");
    return 1;
  }
  std::cout << label_ << ": mq_open success" << std::endl;
  return 0;
}

void QueueEndpoint::clear_mq() {
  if (mq_ != -1) {
    if (mq_close(mq_) == 0) {
      std::cout << label_ << ": mq_close success" << std::endl;
    } else {
      printFailure("mq_close failed");
    }
    mq_ = -1;
  }
  if (mq_unlink(name_) == 0) {
    std::cout << label_ << ": mq_unlink success" << std::endl;
  } else {
    printFailure("mq_unlink failed");
  }
}

void QueueEndpoint::printFailure(const char* what) const {
  printErrnoLine(std::string(label_) + ": " + what + ", error: ");
}

}  // namespace tolmo
