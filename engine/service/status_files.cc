/*
 * Keeps the run's tallies as each calculated record completes and, when due, turns them into one
 * snapshot that is rendered to both status files. cycleDone updates the counts, the rate, the last
 * times and a copy of the output record, then asks due whether enough wall-clock time has passed.
 * write stamps the write time, builds the snapshot and hands it to writeFile once per file.
 * writeFile reports a file's failure only at its first failure and again when it recovers. An
 * interval of 0 turns off the tallies as well as the writes.
 */
#include "engine/service/status_files.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/runtime/command_line.h"
#include "engine/service/recovery.h"
#include "engine/service/status_json.h"
#include "engine/service/status_metrics.h"
#include "engine/service/status_tasks.h"

namespace tolmo {
namespace {

constexpr mode_t kStatusFileMode = 0644;

// A recovery that is not enabled reports disabled even if it had resumed, because enabled() is
// checked before resumedAfter().
RecoveryState recoveryState(const Recovery* recovery) {
  if (recovery == nullptr) return RecoveryState::kOff;
  if (!recovery->enabled()) return RecoveryState::kDisabled;
  return recovery->resumedAfter() ? RecoveryState::kResumed : RecoveryState::kOn;
}

// `later` - `earlier` in nanoseconds.
int64_t nanosecondsBetween(const timespec& earlier, const timespec& later) {
  // tv_sec is widened before the subtraction and the multiplication; a negative nanosecond
  // difference is absorbed by the seconds term, e.g. {10 s, 900000000 ns} to {11 s, 100000000 ns}
  // gives 1000000000 - 800000000 = 200000000 ns.
  return (static_cast<int64_t>(later.tv_sec) - earlier.tv_sec) * 1000000000 +
         (later.tv_nsec - earlier.tv_nsec);
}

}  // namespace

timespec systemWallClock() {
  timespec now{0, 0};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

StatusFiles::StatusFiles(FileSystem& files, std::string folder, unsigned interval,
                         StatusSources sources, std::ostream& out, StatusClock clock)
    : files_(files),
      folder_(std::move(folder)),
      interval_(interval),
      sources_(std::move(sources)),
      out_(out),
      clock_(std::move(clock)),
      start_(clock_()) {}

void StatusFiles::cycleDone(const CTolmoInput& input, const CTolmoOutput& output) {
  // With the writes off nothing is counted either, so records_ stays 0.
  if (interval_ == 0) return;
  const timespec now = clock_();
  ++records_;
  rate_.add(now.tv_sec);
  last_record_ = input.time;
  last_arrival_ = now;
  // The output record is kept whole so that any later write, finish included, shows the task
  // states of the last record.
  output_ = output;
  // The tallies are updated first so that a write made now already counts this record.
  if (due(now)) write(now);
}

void StatusFiles::finish() {
  if (interval_ != 0) write(clock_());
}

StatusSnapshot StatusFiles::snapshot(const timespec& now) const {
  StatusSnapshot status;
  status.engine_version = systemVersion();
  status.live_interval = interval_;
  status.start = start_;
  status.written = now;
  status.last_record = last_record_;
  status.last_arrival = last_arrival_;
  status.records = records_;
  // Rounded to three decimals: 2.34567 becomes 2345.67, rounds to 2346 and gives 2.346.
  status.records_per_second = std::round(rate_.perSecond(now.tv_sec, start_.tv_sec) * 1000) / 1000;
  status.recovery = recoveryState(sources_.recovery);
  status.warnings = sources_.warnings ? sources_.warnings() : 0;
  if (sources_.zone.zone != nullptr) {
    status.zone = sources_.zone.name;
    // The offset is taken at the last record's time when there is one, else at now, so a zone with
    // seasonal changes shows the offset in force for that record.
    const time_t at = last_record_ ? last_record_->tv_sec : now.tv_sec;
    status.utc_offset = utcOffsetText(utcOffset(*sources_.zone.zone, at));
  }
  // Before the first record the tasks get no output record and show only their fixed facts.
  status.tasks = taskStatuses(records_ > 0 ? &output_ : nullptr);
  return status;
}

bool StatusFiles::due(const timespec& now) const {
  // No write yet means due, so the first record always writes.
  if (!last_write_) return true;
  const int64_t since = nanosecondsBetween(*last_write_, now);
  // A negative span (the clock set back) also counts as due; with interval 5, a span of 5000000000
  // ns writes and one of 4999999999 ns does not.
  return since < 0 || since >= static_cast<int64_t>(interval_) * 1000000000;
}

void StatusFiles::write(const timespec& now) {
  // The write time is stamped before the files are tried, so a failing file is tried again only at
  // the next due write.
  last_write_ = now;
  const StatusSnapshot status = snapshot(now);
  writeFile(kStatusJsonName, statusJson(status), json_failing_);
  writeFile(kStatusMetricsName, statusMetrics(status), metrics_failing_);
}

void StatusFiles::writeFile(const char* name, const std::string& bytes, bool& failing) {
  const std::string path = folder_ + "/" + name;
  if (replaceFile(files_, path, bytes, kStatusFileMode)) {
    // Each file has its own failing flag, so the JSON file and the metrics file are reported and
    // recovered independently.
    if (failing) out_ << "Status file " << path << " written on a later try" << std::endl;
    failing = false;
    return;
  }
  // Only the first failure of a run of failures is named; later ones stay silent until the file is
  // written again.
  if (!failing) {
    out_ << "Status file " << path << " cannot be written: " << std::strerror(errno)
         << "; it is tried again later" << std::endl;
  }
  failing = true;
}

}  // namespace tolmo
