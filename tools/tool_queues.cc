/*
 * Opens a POSIX message queue with kQueueCapacity messages of message_size bytes, creating it if
 * absent.
 */
#include "tools/tool_queues.h"

#include <fcntl.h>

namespace tolmo {

mqd_t openRecordQueue(const char* name, int flags, std::size_t message_size) {
  mq_attr attributes{};
  attributes.mq_maxmsg = kQueueCapacity;
  attributes.mq_msgsize = static_cast<long>(message_size);
  return mq_open(name, flags | O_CREAT, kQueueMode, &attributes);
}

}  // namespace tolmo
