// Writes the engine's running day into a day sink. The sink's day is opened at the day's first
// record, its day-data file starting with the date "DD.MM.YYYY"; when the day ends (a record of
// another day, or shutdown) the modules' content is appended in module order and the day is
// closed, after the sink has tried again any earlier file it could not write; then at a change
// of day every module clears its day and the new day is opened.
#ifndef TOLMO_ENGINE_SERVICE_DAY_WRITER_H_
#define TOLMO_ENGINE_SERVICE_DAY_WRITER_H_

#include <ctime>
#include <functional>

#include "engine/runtime/tolmo_module.h"
#include "engine/service/day_sink.h"

class CReportManager;

namespace tolmo {

class DayWriter {
 public:
  // The sink and the clock are not owned and must outlive the writer.
  DayWriter(DaySink& sink, const CReportManager& clock);
  DayWriter(const DayWriter&) = delete;
  DayWriter& operator=(const DayWriter&) = delete;

  // Once per record, after the clock has advanced to it and before the modules run: opens the
  // first day, or at a change of day writes the day that ended and opens the new one.
  void onRecord(ModuleList& modules);
  // Writes the running day, if a record has opened one, and closes it.
  void finish(const ModuleList& modules);
  // Called with the day's start each time a day's files have been written.
  void setDayWritten(std::function<void(const tm& day)> written) {
    day_written_ = std::move(written);
  }
  // Forgets the open day without writing it (a state that is given up).
  void reset();
  // The sink tries again the files of earlier days it could not write (the recovery calls it at
  // each checkpoint).
  void retryPending();
  // Hands the open day, as it would be written if it ended now, to the sink as the running day;
  // the modules keep everything.
  void writeRunning(const ModuleList& modules);

  // Whether a day is open, when it began and whether its files were written when a run ended,
  // for the recovery checkpoint. loadState starts the saved day afresh in the sink, as its first
  // record did; the modules hold its content.
  void saveState(StateWriter& out) const;
  void loadState(StateReader& in);
  bool isDayOpen() const { return day_open_; }
  const tm& dayStart() const { return day_start_; }

 private:
  void openDay();
  // Starts the day of day_start_ in the sink.
  void startDay();
  // The day's files, assembled and closed: the day-data file is the date head (given at
  // opening) followed by every module's blocks, the report every module's report, both in
  // module order.
  void closeDay(const ModuleList& modules);

  DaySink& sink_;
  const CReportManager& clock_;
  bool day_open_ = false;
  tm day_start_{};        // clock time of the open day's first record
  bool written_ = false;  // the day's files were written at the end of a run (finish)
  std::function<void(const tm& day)> day_written_;
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_DAY_WRITER_H_
