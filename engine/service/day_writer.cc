#include "engine/service/day_writer.h"

#include "engine/runtime/report_manager.h"

namespace tolmo {

DayWriter::DayWriter(DaySink& sink, const CReportManager& clock) : sink_(sink), clock_(clock) {}

void DayWriter::onRecord(ModuleList& modules) {
  if (!day_open_) {
    // A day written when an earlier run ended goes on after a restart, unless this record
    // begins another (a fresh clock never reports a change at its first record).
    if (clock_.isTime2ChangeReport()) {
      for (auto& module : modules) module->clearDayData();
      written_ = false;
    }
    return openDay();
  }
  if (!clock_.isTime2ChangeReport()) return;
  closeDay(modules);
  for (auto& module : modules) module->clearDayData();
  written_ = false;
  openDay();
}

void DayWriter::finish(const ModuleList& modules) {
  if (!day_open_) return sink_.retryPending();
  closeDay(modules);
  written_ = true;
  sink_.retryPending();  // a last try for what failed just now
}

void DayWriter::reset() {
  day_open_ = false;
  written_ = false;
}

void DayWriter::retryPending() { sink_.retryPending(); }

void DayWriter::writeRunning(const ModuleList& modules) {
  if (!day_open_) return;
  std::vector<std::string> data;
  std::vector<std::string> report;
  for (const auto& module : modules) data.push_back(module->dayData(day_start_));
  for (const auto& module : modules) report.push_back(module->dayReport());
  sink_.writeRunningDay(data, report);
}

void DayWriter::saveState(StateWriter& out) const {
  out.boolean(day_open_);
  out.time(day_start_);
  out.boolean(written_);
}

void DayWriter::loadState(StateReader& in) {
  const bool day_open = in.boolean();
  const tm day_start = in.time();
  const bool written = in.boolean();
  if (!in.ok()) return;
  day_open_ = day_open;
  written_ = written;
  day_start_ = day_start;
  if (day_open_) startDay();
}

void DayWriter::openDay() {
  day_start_ = clock_.getCurrentTime();
  startDay();
}

void DayWriter::startDay() {
  sink_.openDay(day_start_, plotFileDate(day_start_));
  if (written_) sink_.goesOnFromWrittenDay();
  day_open_ = true;
}

// Earlier days' files go first, so that the days reach the disk in their order.
void DayWriter::closeDay(const ModuleList& modules) {
  for (const auto& module : modules) sink_.append(DayFile::kData, module->dayData(day_start_));
  for (const auto& module : modules) sink_.append(DayFile::kReport, module->dayReport());
  sink_.retryPending();
  sink_.closeDay();
  day_open_ = false;
  if (day_written_) day_written_(day_start_);
}

}  // namespace tolmo
