// Receives CTolmoInput records from the engine's input queue, waiting without limit for the
// next one. A receive ends early, and silently, when the engine is asked to stop. A record
// already waiting is taken at once, without a wait; while records keep waiting, a blocked
// interrupt is looked for before every sixteenth of them, so a replay that fills the queue
// faster than the engine empties it still ends within sixteen records. The wait tick (see
// QueueEndpoint) is called once per read as well as while it waits.
#ifndef TOLMO_ENGINE_SERVICE_INPUT_RECEIVER_H_
#define TOLMO_ENGINE_SERVICE_INPUT_RECEIVER_H_

#include <ostream>

#include "engine/service/engine_loop.h"
#include "engine/service/queue_endpoint.h"

class Input_receiver : public tolmo::QueueEndpoint, public tolmo::RecordSource {
 public:
  // Messages go to `out`, which must outlive the endpoint.
  explicit Input_receiver(std::ostream& out);

  // 0 when exactly one 640-byte record arrived; 1 on failure (reported) or on an interrupt
  // (not reported: the engine's ending speaks for it).
  int read_input(CTolmoInput& input) override;

 private:
  static constexpr unsigned kInterruptLookEvery = 16;
  unsigned records_without_wait_ = 0;
};

#endif  // TOLMO_ENGINE_SERVICE_INPUT_RECEIVER_H_
