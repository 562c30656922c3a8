// Receives CTolmoInput records from the engine's input queue, waiting without limit for the
// next one. A receive ends early, and silently, when the engine is asked to stop.
#ifndef TOLMO_ENGINE_RUNTIME_INPUT_RECEIVER_H_
#define TOLMO_ENGINE_RUNTIME_INPUT_RECEIVER_H_

#include <ostream>

#include "engine/runtime/engine_loop.h"
#include "engine/runtime/queue_endpoint.h"

class Input_receiver : public tolmo::QueueEndpoint, public tolmo::RecordSource {
 public:
  // Messages go to `out`, which must outlive the endpoint.
  explicit Input_receiver(std::ostream& out);

  // 0 when exactly one 640-byte record arrived; 1 on failure (reported) or on an interrupt
  // (not reported: the engine's ending speaks for it).
  int read_input(CTolmoInput& input) override;
};

#endif  // TOLMO_ENGINE_RUNTIME_INPUT_RECEIVER_H_
