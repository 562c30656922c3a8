#include "tools/input_queue_writer.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "tools/tool_queues.h"

namespace tolmo {

InputQueueWriter::~InputQueueWriter() {
  if (mq_ != -1) mq_close(mq_);
}

bool InputQueueWriter::open() {
  mq_ = openRecordQueue(kInputQueueName, O_WRONLY, sizeof(CTolmoInput));
  if (mq_ == -1) {
    out_ << "failed to open mq, error: " << std::strerror(errno) << std::endl;
    mq_unlink(kInputQueueName);
    return false;
  }
  // A queue that already existed keeps the message size it was made with; every send of a
  // record into a queue of smaller messages would fail.
  mq_attr attributes{};
  if (mq_getattr(mq_, &attributes) != 0) {
    out_ << "failed to get mq attributes, error: " << std::strerror(errno) << std::endl;
  } else if (attributes.mq_msgsize != static_cast<long>(sizeof(CTolmoInput))) {
    out_ << "input queue " << kInputQueueName << " takes messages of " << attributes.mq_msgsize
         << " bytes, not " << sizeof(CTolmoInput) << "; it is left as it is" << std::endl;
  } else {
    return true;
  }
  mq_close(mq_);
  mq_ = -1;
  return false;
}

bool InputQueueWriter::write_to_mq(const CTolmoInput& record) {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    out_ << "clock_gettime() failed, errno = " << errno << std::endl;
    return false;
  }
  // The provider handles no signal; EINTR only follows a stop and continue: sent again.
  if (sendPatiently(mq_, reinterpret_cast<const char*>(&record), sizeof record, patience_) == 0) {
    return true;
  }
  out_ << "failed to write sensors data to mq, errno = " << errno << std::endl;
  return false;
}

void InputQueueWriter::closeAndRemove() {
  if (mq_ != -1) mq_close(mq_);
  mq_ = -1;
  mq_unlink(kInputQueueName);
}

}  // namespace tolmo
