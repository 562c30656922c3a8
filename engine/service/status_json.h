// status.json, rendered from a snapshot: one JSON object, its members always present and always
// in this order (null where a value is not known), a task per line. The schema (its version in
// "schema_version" changes whenever a member changes meaning or goes):
//
//   {"schema_version": 1,
//    "engine_version": "1.0.0",
//    "live_interval_seconds": the longest wall-clock time between two writes while records come
//    "start_time": the engine's start, Unix time in seconds (to the millisecond)
//    "written_time": when this file was written, Unix time
//    "last_record_time": the time stamp of the last record taken, Unix time; null before one
//    "last_record_arrival_time": when it arrived by the wall clock, Unix time; null before one
//    "records_taken": records calculated by this run
//    "records_per_second": records taken per second of wall clock over the last minute
//    "recovery": "off", "on", "resumed" (went on from a saved state) or "disabled" (a
//                recovery file could not be written: off for the rest of the run)
//    "warnings": lines of warning the engine printed in this run
//    "tasks": [{"kind": "pulsation" or "stratification", "task": its number,
//               "tag", "title", "value", "unit", "limit", "permitted", "day_max",
//               "full_cycles", "state": "ok", "warning" or "alarm"}, ...]}
//
// The members of a task are those of TaskStatus; the ones that do not apply to its kind are
// null, as is a value that is not finite.
#ifndef TOLMO_ENGINE_SERVICE_STATUS_JSON_H_
#define TOLMO_ENGINE_SERVICE_STATUS_JSON_H_

#include <string>

#include "engine/service/status_snapshot.h"

namespace tolmo {

constexpr int kStatusSchemaVersion = 1;

std::string statusJson(const StatusSnapshot& status);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_STATUS_JSON_H_
