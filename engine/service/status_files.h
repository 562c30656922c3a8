// Writes the engine's status into its first output folder: status.json (status_json.h) and
// tolmo.prom (status_metrics.h), each whole through a temporary name (mode 0644 narrowed by the
// umask). It sees every calculated record with its output record, and writes both files after
// the first record, then after a record that comes at least `interval` seconds of wall clock
// after the last write (or before it: a clock set back), and once more when the engine ends.
// An interval of 0 writes nothing. A file that cannot be written is named once and tried
// again at the next write; the engine goes on either way.
#ifndef TOLMO_ENGINE_SERVICE_STATUS_FILES_H_
#define TOLMO_ENGINE_SERVICE_STATUS_FILES_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "engine/daydata/output_names.h"  // kStatusJsonName, kStatusMetricsName
#include "engine/service/engine_loop.h"
#include "engine/service/file_system.h"
#include "engine/service/record_rate.h"
#include "engine/service/status_snapshot.h"
#include "engine/service/zone_file.h"

namespace tolmo {

class Recovery;

// The wall clock: the engine's reads the system's real-time clock, tests give their own.
using StatusClock = std::function<timespec()>;
timespec systemWallClock();

// What the status tells beside the records; both must outlive the status files.
struct StatusSources {
  const Recovery* recovery = nullptr;  // null: recovery is off
  std::function<uint64_t()> warnings;  // the count of warning lines so far; empty: none
  EngineZone zone;                     // the zone the days are in; none: "UTC", +00:00
};

class StatusFiles : public OutputObserver {
 public:
  // The files go into `folder` through `files`; a file that cannot be written is named on `out`.
  // The engine's start is the clock's time now.
  StatusFiles(FileSystem& files, std::string folder, unsigned interval, StatusSources sources,
              std::ostream& out, StatusClock clock = systemWallClock);
  StatusFiles(const StatusFiles&) = delete;
  StatusFiles& operator=(const StatusFiles&) = delete;

  void cycleDone(const CTolmoInput& input, const CTolmoOutput& output) override;
  // When the engine ends: writes both files whatever the time since the last write.
  void finish();

  // What the files would tell at `now`.
  StatusSnapshot snapshot(const timespec& now) const;

 private:
  bool due(const timespec& now) const;
  void write(const timespec& now);
  void writeFile(const char* name, const std::string& bytes, bool& failing);

  FileSystem& files_;
  std::string folder_;
  unsigned interval_;
  StatusSources sources_;
  std::ostream& out_;
  StatusClock clock_;
  timespec start_;
  std::optional<timespec> last_write_;
  std::optional<timespec> last_record_;
  std::optional<timespec> last_arrival_;
  CTolmoOutput output_{};
  uint64_t records_ = 0;
  RecordRate rate_;
  bool json_failing_ = false;
  bool metrics_failing_ = false;
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_STATUS_FILES_H_
