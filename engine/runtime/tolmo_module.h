// Abstract base of the engine's calculation modules. A module computes on every input record
// and writes its fields of the output record; it never touches a file. What it contributes to
// the day files it hands over as bytes, on request, for the day that has ended (the day writer
// assembles the files); a module that has nothing to say returns empty text. The alarms it
// registers it shows on request, so that the engine can name each one when it is raised.
#ifndef TOLMO_ENGINE_RUNTIME_TOLMO_MODULE_H_
#define TOLMO_ENGINE_RUNTIME_TOLMO_MODULE_H_

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/state_codec.h"
#include "engine/runtime/tolmo_records.h"

namespace tolmo {

// An alarm a module registers, as it stands after the last record.
struct AlarmState {
  bool standing = false;  // registered: an exceedance today, cycles past the permitted number
  bool daily = false;     // registered anew each day: the change of day clears it
};

}  // namespace tolmo

class CTolmoModule {
 public:
  CTolmoModule() = default;
  virtual ~CTolmoModule() = default;
  CTolmoModule(const CTolmoModule&) = delete;
  CTolmoModule& operator=(const CTolmoModule&) = delete;

  // One cycle over the record: 0 done, 0xFFFF no output this cycle, anything else stops the
  // engine.
  virtual int run(const CTolmoInput& input, CTolmoOutput* output) = 0;

  // The module's day-data blocks of the day that has ended; `day_start` is the clock time of
  // that day's first record. Changes nothing.
  virtual std::string dayData(const tm& day_start) const = 0;
  // The module's part of the day report of the day that has ended. Changes nothing.
  virtual std::string dayReport() const = 0;
  // Discards the day once its content has been taken, at each change of day.
  virtual void clearDayData() {}

  // Appends the state of every alarm the module registers: always the same alarms in the same
  // order, none for a module without alarms. Changes nothing.
  virtual void alarmStates(std::vector<tolmo::AlarmState>& /*states*/) const {}
  // What alarm `index` of alarmStates holds now, for the engine's log: its tag, the value
  // against the limit and the task's title. Changes nothing.
  virtual std::string alarmText(std::size_t /*index*/) const { return std::string(); }

  // Everything the module carries from one record to the next, for the recovery checkpoint:
  // after loadState of what saveState wrote, the module goes on exactly as the saved one would.
  // A module without such state saves nothing. loadState fails the reader on foreign bytes.
  virtual void saveState(tolmo::StateWriter& /*out*/) const {}
  virtual void loadState(tolmo::StateReader& /*in*/) {}
};

namespace tolmo {

// The engine's modules in their running order, owned.
using ModuleList = std::vector<std::unique_ptr<CTolmoModule>>;

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_TOLMO_MODULE_H_
