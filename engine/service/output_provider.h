// Sends CTolmoOutput records to the engine's output queue, waiting while the queue is full.
// A send that waits ends early, and silently, when the engine is asked to stop.
#ifndef TOLMO_ENGINE_SERVICE_OUTPUT_PROVIDER_H_
#define TOLMO_ENGINE_SERVICE_OUTPUT_PROVIDER_H_

#include <ostream>

#include "engine/service/engine_loop.h"
#include "engine/service/queue_endpoint.h"

class Output_provider : public tolmo::QueueEndpoint, public tolmo::RecordSink {
 public:
  // Messages go to `out`, which must outlive the endpoint.
  explicit Output_provider(std::ostream& out);

  // 0 when the record was queued; 1 on failure (reported) or on an interrupt (not reported).
  int send_output(const CTolmoOutput& output) override;
};

#endif  // TOLMO_ENGINE_SERVICE_OUTPUT_PROVIDER_H_
