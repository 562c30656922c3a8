// output_clock COUNT: takes COUNT result records off the engine's output queue and prints, as
// "last_record_at SECONDS", the wall-clock time (CLOCK_REALTIME) at which the last one arrived.
// The replay benchmark starts it before the engine and reads the end of the replay from it.
#include <fcntl.h>
#include <mqueue.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/runtime/tolmo_records.h"
#include "tools/queue_patience.h"

int main(int argc, char* argv[]) {
  const long count = argc == 2 ? std::atol(argv[1]) : -1;
  if (count < 0) {
    std::fprintf(stderr, "usage: %s COUNT\n", argv[0]);
    return 1;
  }
  mq_attr attributes{};
  attributes.mq_maxmsg = tolmo::kQueueCapacity;
  attributes.mq_msgsize = sizeof(CTolmoOutput);
  const mqd_t queue =
      mq_open(tolmo::kOutputQueueName, O_RDONLY | O_CREAT, tolmo::kQueueMode, &attributes);
  if (queue == -1) {
    std::perror("mq_open");
    return 1;
  }
  CTolmoOutput output;
  tolmo::QueuePatience patience;  // waits as the output receiver does
  for (long i = 0; i < count; ++i) {
    if (tolmo::receivePatiently(queue, reinterpret_cast<char*>(&output), sizeof output, patience) !=
        static_cast<ssize_t>(sizeof output)) {
      std::perror("mq_receive");
      return 1;
    }
  }
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::printf("last_record_at %ld.%09ld\n", static_cast<long>(now.tv_sec), now.tv_nsec);
  mq_close(queue);
  return 0;
}
