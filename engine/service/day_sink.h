// Where the engine's day files go: the day report (text) and the day-data file (binary) of one
// day at a time. The engine's sink writes files into every output folder; tests keep strings.
// A sink reports nothing back: a file that cannot be written is the sink's own concern.
#ifndef TOLMO_ENGINE_SERVICE_DAY_SINK_H_
#define TOLMO_ENGINE_SERVICE_DAY_SINK_H_

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

enum class DayFile { kReport, kData };

class DaySink {
 public:
  virtual ~DaySink() = default;
  // Starts the day of `date` (its calendar date counts, not its time of day): the report empty,
  // the day-data file holding `data_head`. A day still open is closed first.
  virtual void openDay(const tm& date, std::string_view data_head) = 0;
  // Appends to a file of the open day; without an open day nothing happens. The bytes are the
  // sink's to keep (a day's blocks run to megabytes: a sink that holds them need not copy them).
  virtual void append(DayFile file, std::string bytes) = 0;
  // Ends the open day: its files are complete and go where the sink keeps them.
  virtual void closeDay() = 0;
  // Tries again the files of closed days that could not be written; a sink that cannot fail
  // has nothing to do.
  virtual void retryPending() {}
  // The open day as it would be written if it ended now: its day-data blocks and its report, in
  // pieces (the day-data file's date head is the sink's). A sink that shows no running day has
  // nothing to do.
  virtual void writeRunningDay(const std::vector<std::string>& /*data*/,
                               const std::vector<std::string>& /*report*/) {}
  // Said of the open day, before its content: the files of this day on disk hold an earlier
  // part of it (written when an earlier run stopped), which its content goes on from, so they
  // are replaced rather than kept.
  virtual void goesOnFromWrittenDay() {}
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_DAY_SINK_H_
