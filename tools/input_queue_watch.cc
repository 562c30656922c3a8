#include "tools/input_queue_watch.h"

#include <fcntl.h>

#include <cerrno>

#include "engine/runtime/tolmo_records.h"
#include "tools/tool_queues.h"

CPosixInputQueueWatch::CPosixInputQueueWatch(std::ostream& out) {
  m_mq = openRecordQueue(tolmo::kInputQueueName, O_RDONLY | O_NONBLOCK, sizeof(CTolmoInput));
  if (m_mq == -1) out << "Input queue: mq_open failed, errno: " << errno << std::endl;
}

CPosixInputQueueWatch::~CPosixInputQueueWatch() {
  if (m_mq != -1) mq_close(m_mq);
}

long CPosixInputQueueWatch::queued() {
  mq_attr attributes{};
  if (m_mq == -1 || mq_getattr(m_mq, &attributes) != 0) return 0;
  return attributes.mq_curmsgs;
}

void CPosixInputQueueWatch::drainAndRemove() {
  const mqd_t queue = mq_open(tolmo::kInputQueueName, O_RDONLY | O_NONBLOCK);
  if (queue != -1) {
    char record[sizeof(CTolmoInput)];
    while (mq_receive(queue, record, sizeof record, nullptr) > 0) {
    }
    mq_close(queue);
  }
  mq_unlink(tolmo::kInputQueueName);
}
