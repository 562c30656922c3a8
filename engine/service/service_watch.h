// The engine as a service: tells the service manager that it is ready, that its cycle goes
// round and how far it is (service_heartbeat.h), and gives the log one line per hour of record
// time, one per alarm raised, one per day written and a warning when records stay away by the
// wall clock. It sees every record that is calculated as a cycle observer placed around the
// crash recovery's, and the waits on the queues through their tick. The clock, the modules,
// the notifier, the wall clock and the stream are not owned and must outlive the watch.
#ifndef TOLMO_ENGINE_SERVICE_SERVICE_WATCH_H_
#define TOLMO_ENGINE_SERVICE_SERVICE_WATCH_H_

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "engine/runtime/report_manager.h"
#include "engine/service/alarm_watch.h"
#include "engine/service/day_files.h"
#include "engine/service/engine_loop.h"
#include "engine/service/no_data_watch.h"
#include "engine/service/queue_endpoint.h"
#include "engine/service/record_hours.h"
#include "engine/service/service_heartbeat.h"
#include "engine/service/service_notifier.h"
#include "engine/service/wall_clock.h"

namespace tolmo {

class ServiceWatch : public CycleObserver {
 public:
  // What it watches and where it tells it.
  struct Parts {
    const CReportManager& clock;
    const ModuleList& modules;
    std::ostream& out;
    ServiceNotifier& notifier = systemdNotifier();
    const WallClock& wall = steadyWallClock();
  };

  // `no_data_after`: how long without a record before the warning; zero for none.
  ServiceWatch(const Parts& parts, std::chrono::seconds no_data_after);
  ServiceWatch(const ServiceWatch&) = delete;
  ServiceWatch& operator=(const ServiceWatch&) = delete;

  // The day files name each day they write; the endpoints look in while they wait (the wait
  // for room in the output queue keeps the service alive, and is no time without records).
  void watch(DayFiles& files, QueueEndpoint& input, QueueEndpoint& output);
  // The observer to give the cycle: this watch, which passes every call on to `inner` (the
  // crash recovery, or null) first.
  CycleObserver* around(CycleObserver* inner);
  // Both queues are open.
  void ready();
  // The cycle comes round (a record is read, a wait goes on).
  void tick();
  // The engine ends, before its last day is written: the tally of its last hour, STOPPING=1.
  void ending();

  void beforeFirst(const CTolmoInput& first) override;
  std::optional<timespec> resumedAfter() const override;
  void received(const CTolmoInput& input) override;
  void completed(const CTolmoInput& input) override;

 private:
  void waitingForRoom();
  std::optional<std::string> lastRecord() const;
  std::string status() const;

  const CReportManager& clock_;
  std::ostream& out_;
  const WallClock& wall_;
  ServiceHeartbeat heartbeat_;
  AlarmWatch alarms_;
  RecordHours hours_;
  NoDataWatch no_data_;
  CycleObserver* inner_ = nullptr;
  long records_ = 0;  // taken since the start
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_SERVICE_WATCH_H_
