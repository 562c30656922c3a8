/*
 * Compares the modules' alarm states before and after a record. before() fills before_, and
 * raised() fills after_ with each state's owning module and returns the texts of the alarms that
 * newly stand.
 */
#include "engine/service/alarm_watch.h"

namespace tolmo {

AlarmWatch::AlarmWatch(const ModuleList& modules) : modules_(modules) {}

void AlarmWatch::before() { read(before_, scratch_); }

std::vector<std::string> AlarmWatch::raised(bool new_day) {
  read(after_, owners_);
  std::vector<std::string> texts;
  std::size_t first_of_module = 0;  // index in after_ of the owner's first alarm
  for (std::size_t i = 0; i < after_.size(); ++i) {
    // A change of owner restarts the module's own numbering. With two alarms in module 0, i = 3 is
    // alarm 1 of module 1.
    if (i > 0 && owners_[i] != owners_[i - 1]) first_of_module = i;
    if (!after_[i].standing) continue;
    // An index past before_ counts as not standing before. A daily alarm counts as raised again on
    // a new day.
    const bool stood = i < before_.size() && before_[i].standing && !(new_day && after_[i].daily);
    if (!stood) texts.push_back(modules_[owners_[i]]->alarmText(i - first_of_module));
  }
  return texts;
}

void AlarmWatch::read(std::vector<AlarmState>& states, std::vector<std::size_t>& owners) const {
  states.clear();
  owners.clear();
  for (std::size_t m = 0; m < modules_.size(); ++m) {
    modules_[m]->alarmStates(states);
    // States just appended by module m are tagged with m. A module that appends none adds no
    // owner.
    owners.resize(states.size(), m);
  }
}

}  // namespace tolmo
