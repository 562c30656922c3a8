// output_receiver: takes every record off the engine's output queue and discards it, so that
// the engine never waits on a full queue. Ends when a receive fails (or when it is ended).
#include <fcntl.h>

#include <cerrno>
#include <iostream>

#include "engine/runtime/command_line.h"
#include "engine/runtime/tolmo_records.h"
#include "tools/queue_patience.h"
#include "tools/tool_queues.h"

namespace tolmo {

namespace {

// Receives until a receive does not deliver one whole record; returns that receive's errno.
int drain(mqd_t queue) {
  char record[sizeof(CTolmoOutput)];
  QueuePatience patience;
  for (;;) {
    const ssize_t size = receivePatiently(queue, record, sizeof record, patience);
    if (size == static_cast<ssize_t>(sizeof record)) continue;
    return size < 0 ? errno : EBADMSG;  // a message of another length is no record
  }
}

}  // namespace

}  // namespace tolmo

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{
      "output_receiver",
      "usage: output_receiver\n"
      "Takes every result record off the engine's output queue and discards it, so that the\n"
      "engine never waits on a full queue. Ends when a receive fails or when it is ended.\n"};
  if (const auto answered = tolmo::answerCommonOptions(argc, argv, help, std::cout, std::cerr)) {
    return *answered;
  }
  std::cout << "Output receiver: started" << std::endl;
  const mqd_t queue =
      tolmo::openRecordQueue(tolmo::kOutputQueueName, O_RDONLY, sizeof(CTolmoOutput));
  if (queue == -1) {
    std::cout << "Output_receiver: mq_open failed, errno: " << errno << std::endl;
    return 1;
  }
  const int error = tolmo::drain(queue);
  std::cout << "Output_receiver: mq_receive failed, errno: " << error << std::endl;
  mq_close(queue);
  mq_unlink(tolmo::kOutputQueueName);
  return 0;
}
