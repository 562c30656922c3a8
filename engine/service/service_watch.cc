/*
 * The outermost cycle observer: each call goes first to the inner observer set by around. It then
 * logs hour tallies, alarms and returns of data, and counts records for the status line. The
 * queues' wait ticks drive the no-data warning and the heartbeat. The day files' close callback
 * logs every day written, and ready starts the quiet-time count and sends READY=1.
 */
#include "engine/service/service_watch.h"

#include <vector>

#include "engine/service/service_lines.h"

namespace tolmo {

ServiceWatch::ServiceWatch(const Parts& parts, std::chrono::seconds no_data_after)
    : clock_(parts.clock),
      out_(parts.out),
      wall_(parts.wall),
      heartbeat_(parts.notifier, parts.wall),
      alarms_(parts.modules),
      hours_(parts.clock.get_TimeZone()),
      no_data_(no_data_after) {}

void ServiceWatch::watch(DayFiles& files, QueueEndpoint& input, QueueEndpoint& output) {
  files.setDayClosed([this](const tm& date, const std::vector<WrittenDayFile>& written) {
    out_ << dayWrittenLine(date, written) << std::endl;
  });
  // Both queues tick at the heartbeat's period, so keep-alives go on while the engine waits for
  // input or for room in the output.
  input.setWaitTick([this] { tick(); }, heartbeat_.tickPeriod());
  output.setWaitTick([this] { waitingForRoom(); }, heartbeat_.tickPeriod());
}

CycleObserver* ServiceWatch::around(CycleObserver* inner) {
  inner_ = inner;
  // Returns itself, so the cycle calls it and it passes each call on to inner.
  return this;
}

void ServiceWatch::ready() {
  no_data_.start(wall_.now());
  heartbeat_.ready(status());
}

void ServiceWatch::tick() {
  if (const auto quiet = no_data_.due(wall_.now())) {
    out_ << noDataLine(*quiet, lastRecord()) << std::endl;
  }
  heartbeat_.beat([this] { return status(); });
}

// Waiting for room in the output queue is waiting for the consumer: the cycle is alive, and
// the time without records counts from the end of the wait (the feeder is held up meanwhile).
void ServiceWatch::waitingForRoom() {
  no_data_.start(wall_.now());
  heartbeat_.beat([this] { return status(); });
}

void ServiceWatch::ending() {
  if (const auto hour = hours_.end()) out_ << endingHourLine(*hour) << std::endl;
  // After this the heartbeat sends nothing more, so later ticks and beats are silent.
  heartbeat_.stopping("stopping, the running day is written; " + status());
}

void ServiceWatch::beforeFirst(const CTolmoInput& first) {
  if (inner_ != nullptr) inner_->beforeFirst(first);
}

std::optional<timespec> ServiceWatch::resumedAfter() const {
  return inner_ != nullptr ? inner_->resumedAfter() : std::nullopt;
}

void ServiceWatch::received(const CTolmoInput& input) {
  if (inner_ != nullptr) inner_->received(input);
  // A finished hour's tally is logged here, before this record's alarms, which are counted in
  // completed.
  if (const auto hour = hours_.taken(input.time)) out_ << hourLine(*hour) << std::endl;
  alarms_.before();
}

void ServiceWatch::completed(const CTolmoInput& input) {
  if (inner_ != nullptr) inner_->completed(input);
  // lastRecord returns nothing while this count is zero.
  ++records_;
  for (const std::string& text : alarms_.raised(clock_.isTime2ChangeReport())) {
    out_ << alarmLine(clock_.getTime4Report(), text) << std::endl;
    // Every alarm logged is also counted in the current hour's tally.
    hours_.alarmRaised();
  }
  // A non-empty result means a no-data warning stood; the line names how long the records stayed
  // away.
  if (const auto quiet = no_data_.taken(wall_.now())) {
    out_ << dataAgainLine(*quiet, clock_.getTime4Report()) << std::endl;
  }
}

std::optional<std::string> ServiceWatch::lastRecord() const {
  if (records_ == 0) return std::nullopt;
  return clock_.getTime4Report();
}

std::string ServiceWatch::status() const {
  return statusText(records_, lastRecord(), no_data_.standing());
}

}  // namespace tolmo
