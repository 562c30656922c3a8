/*
 * Drives the day files from the record clock: the first record only opens a day, and each day
 * change writes every module's data and report, clears their day data and opens the next day.
 */
#include "engine/runtime/day_writer.h"

#include "engine/runtime/report_manager.h"

namespace tolmo {

DayWriter::DayWriter(DaySink& sink, const CReportManager& clock) : sink_(sink), clock_(clock) {}

void DayWriter::onRecord(ModuleList& modules) {
  if (!day_open_) return openDay();
  if (!clock_.isTime2ChangeReport()) return;
  writeDay(modules);
  for (auto& module : modules) module->clearDayData();
  openDay();
}

void DayWriter::finish(const ModuleList& modules) {
  if (!day_open_) return;
  writeDay(modules);
  sink_.closeDay();
  day_open_ = false;
}

void DayWriter::openDay() {
  day_start_ = clock_.getCurrentTime();
  sink_.openDay(day_start_);
  sink_.append(DayFile::kData, clock_.getTime4PlotFile());
  day_open_ = true;
}

// All data blocks go before any report, each set in module order.
void DayWriter::writeDay(const ModuleList& modules) {
  for (const auto& module : modules) sink_.append(DayFile::kData, module->dayData(day_start_));
  for (const auto& module : modules) sink_.append(DayFile::kReport, module->dayReport());
}

}  // namespace tolmo
