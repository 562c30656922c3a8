// The moment an alarm is raised, seen from the modules' alarm states before and after a record.
#include "engine/service/alarm_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tolmo {
namespace {

// Alarms the test sets by hand; each alarm's text is its module's name and its index.
class AlarmModule : public CTolmoModule {
 public:
  AlarmModule(std::string name, std::vector<AlarmState> states)
      : name_(std::move(name)), alarms(std::move(states)) {}
  int run(const CTolmoInput&, CTolmoOutput*) override { return 0; }
  std::string dayData(const tm&) const override { return ""; }
  std::string dayReport() const override { return ""; }
  void alarmStates(std::vector<AlarmState>& states) const override {
    states.insert(states.end(), alarms.begin(), alarms.end());
  }
  std::string alarmText(std::size_t index) const override { return name_ + std::to_string(index); }

 private:
  std::string name_;

 public:
  std::vector<AlarmState> alarms;
};

// A record's changes to the alarms: standing ones by module and index, and whether the record
// begins a day.
struct Step {
  const char* name;
  std::vector<std::pair<int, int>> stand;  // (module, alarm) now standing
  std::vector<std::pair<int, int>> fall;   // (module, alarm) no longer standing
  bool new_day;
  std::vector<std::string> raised;
};

TEST(AlarmWatch, AnAlarmIsRaisedWhenItBeginsToStandOrStandsAnewOnANewDay) {
  ModuleList modules;
  // A module without alarms first, so that the others' indices are their own.
  modules.push_back(std::make_unique<AlarmModule>("none", std::vector<AlarmState>{}));
  modules.push_back(std::make_unique<AlarmModule>(
      "cycles", std::vector<AlarmState>{{false, false}, {false, false}}));
  modules.push_back(std::make_unique<AlarmModule>(
      "exceedance", std::vector<AlarmState>{{false, true}, {false, true}}));
  const auto alarms = [&modules](int module) -> std::vector<AlarmState>& {
    return static_cast<AlarmModule&>(*modules[module]).alarms;
  };
  const Step steps[] = {
      {"nothing stands", {}, {}, false, {}},
      {"two begin to stand at one record", {{1, 1}, {2, 0}}, {}, false, {"cycles1", "exceedance0"}},
      {"standing on is no new alarm", {}, {}, false, {}},
      {"a day alarm stands anew on a new day, a lasting one does not",
       {},
       {},
       true,
       {"exceedance0"}},
      {"a new day whose first record clears a day alarm", {}, {{2, 0}}, true, {}},
      {"it stands again later that day", {{2, 0}}, {}, false, {"exceedance0"}},
      {"a lasting alarm that fell and stands again", {}, {{1, 1}}, false, {}},
      {"raised again", {{1, 1}, {1, 0}}, {}, false, {"cycles0", "cycles1"}},
  };
  AlarmWatch watch(modules);
  for (const Step& step : steps) {
    watch.before();
    for (const auto& which : step.stand) alarms(which.first)[which.second].standing = true;
    for (const auto& which : step.fall) alarms(which.first)[which.second].standing = false;
    EXPECT_EQ(step.raised, watch.raised(step.new_day)) << step.name;
  }
}

// Modules made anew between records (a saved state given up) are read afresh.
TEST(AlarmWatch, ModulesMadeAnewBetweenRecordsAreReadAfresh) {
  ModuleList modules;
  modules.push_back(
      std::make_unique<AlarmModule>("cycles", std::vector<AlarmState>{{true, false}}));
  AlarmWatch watch(modules);
  watch.before();
  EXPECT_TRUE(watch.raised(false).empty());
  modules.clear();
  modules.push_back(std::make_unique<AlarmModule>(
      "fresh", std::vector<AlarmState>{{false, false}, {false, false}}));
  watch.before();
  static_cast<AlarmModule&>(*modules[0]).alarms[1].standing = true;
  EXPECT_EQ(std::vector<std::string>{"fresh1"}, watch.raised(false));
}

}  // namespace
}  // namespace tolmo
