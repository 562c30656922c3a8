// Sees the moment a module raises an alarm: the modules' alarm states are taken before a
// record is calculated and compared after it. An alarm is raised by the record when it stands
// after it and did not before, or, for an alarm registered anew each day, when it stands after
// the first record of a day. The modules are not owned; the list may be refilled between
// records (a state given up), never during one.
#ifndef TOLMO_ENGINE_SERVICE_ALARM_WATCH_H_
#define TOLMO_ENGINE_SERVICE_ALARM_WATCH_H_

#include <cstddef>
#include <string>
#include <vector>

#include "engine/service/day_writer.h"

namespace tolmo {

class AlarmWatch {
 public:
  explicit AlarmWatch(const ModuleList& modules);
  AlarmWatch(const AlarmWatch&) = delete;
  AlarmWatch& operator=(const AlarmWatch&) = delete;

  // Before a record is calculated.
  void before();
  // After it; `new_day`: the record began a day. The text of each alarm it raised (the
  // module's), in module order.
  std::vector<std::string> raised(bool new_day);

 private:
  // Every module's alarm states, in module order, and for each the module's index.
  void read(std::vector<AlarmState>& states, std::vector<std::size_t>& owners) const;

  const ModuleList& modules_;
  std::vector<AlarmState> before_;
  std::vector<AlarmState> after_;
  std::vector<std::size_t> owners_;  // of after_
  std::vector<std::size_t> scratch_;
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_ALARM_WATCH_H_
