/*
 * Holds a nonblocking read descriptor on the input queue to count waiting records. At the end it
 * drains the queue through a fresh descriptor and removes the name.
 */
#include "tools/input_queue_watch.h"

#include <fcntl.h>

#include <cerrno>

#include "engine/runtime/tolmo_records.h"
#include "tools/tool_queues.h"

namespace tolmo {

PosixInputQueueWatch::PosixInputQueueWatch(std::ostream& out) {
  mq_ = openRecordQueue(kInputQueueName, O_RDONLY | O_NONBLOCK, sizeof(CTolmoInput));
  if (mq_ == -1) out << "Input queue: mq_open failed, errno: " << errno << std::endl;
}

PosixInputQueueWatch::~PosixInputQueueWatch() {
  if (mq_ != -1) mq_close(mq_);
}

long PosixInputQueueWatch::queued() {
  mq_attr attributes{};
  // With no descriptor, or when getattr fails, the count is 0, which ends the controller's wait at
  // once.
  if (mq_ == -1 || mq_getattr(mq_, &attributes) != 0) return 0;
  return attributes.mq_curmsgs;
}

void PosixInputQueueWatch::drainAndRemove() {
  // Opened without O_CREAT, so a queue that is already gone is not created again; O_NONBLOCK makes
  // mq_receive fail once the queue is empty, which ends the loop.
  const mqd_t queue = mq_open(kInputQueueName, O_RDONLY | O_NONBLOCK);
  if (queue != -1) {
    char record[sizeof(CTolmoInput)];
    while (mq_receive(queue, record, sizeof record, nullptr) > 0) {
    }
    mq_close(queue);
  }
  mq_unlink(kInputQueueName);
}

}  // namespace tolmo
