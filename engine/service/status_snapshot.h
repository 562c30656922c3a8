// What the status files tell, gathered once per write: the engine's run (version, start, the
// last record taken and when it arrived, counts, the recovery) and the state of every task as
// the last output record shows it. The files are rendered from it by pure functions
// (status_json.h, status_metrics.h).
#ifndef TOLMO_ENGINE_SERVICE_STATUS_SNAPSHOT_H_
#define TOLMO_ENGINE_SERVICE_STATUS_SNAPSHOT_H_

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/severity.h"

namespace tolmo {

enum class TaskKind { kPulsation, kStratification };
// kWarning from 80 % of the limit or permitted number, kAlarm above it (severity.h).
using TaskState = Severity;
// kDisabled: a recovery file could not be written, so recovery is off for the rest of the run.
enum class RecoveryState { kOff, kOn, kResumed, kDisabled };

// "pulsation", "stratification"; "ok", "warning", "alarm"; "off", "on", "resumed", "disabled".
const char* taskKindText(TaskKind kind);
const char* alarmStateText(TaskState state);
const char* recoveryStateText(RecoveryState state);

// The time in seconds, to the millisecond, as both files give it.
double unixSeconds(const timespec& time);

// One task; the optional members are empty where they do not apply to its kind or where no
// record has been taken yet.
struct TaskStatus {
  TaskKind kind = TaskKind::kPulsation;
  int number = 0;
  std::string tag;  // pulsation: the cycle count's tag; stratification: the day maximum's tag
  std::string title;
  std::optional<double> value;        // the record's current value: half-cycles, or °C (NaN: none)
  std::string unit;                   // of the value: "half-cycles" or "°C"
  std::optional<double> limit;        // stratification: the permitted value, °C
  std::optional<unsigned> permitted;  // pulsation: the permitted number of full cycles
  std::optional<double> day_max;      // stratification: the day's maximum, signed, °C
  std::optional<int64_t> full_cycles;  // pulsation: full cycles counted so far
  TaskState state = TaskState::kOk;
};

// Times are Unix times; `start`, `written` and `last_arrival` come from the wall clock,
// `last_record` is the record's own time stamp.
struct StatusSnapshot {
  std::string engine_version;
  unsigned live_interval = 0;  // seconds between two writes at most
  timespec start{0, 0};
  timespec written{0, 0};
  std::optional<timespec> last_record;
  std::optional<timespec> last_arrival;
  uint64_t records = 0;  // taken by this run
  double records_per_second = 0;
  RecoveryState recovery = RecoveryState::kOff;
  uint64_t warnings = 0;
  std::string zone = "UTC";           // the name of the zone the engine's days are in
  std::string utc_offset = "+00:00";  // its offset from UTC at the last record (or now)
  std::vector<TaskStatus> tasks;
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_STATUS_SNAPSHOT_H_
