// The batch replay's two threads of modules against the one-thread cycle: the engine's own
// modules over two days give the same day files, and a first module that would end a cycle is
// refused.
#include "tools/module_lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/Settings.h"
#include "engine/runtime/channel_table.h"
#include "engine/runtime/time_zone.h"
#include "engine/service/engine_loop.h"
#include "engine/service/engine_modules.h"
#include "tests/support/calendar.h"
#include "tests/support/string_day_sink.h"

namespace tolmo {
namespace {

// A record every 20 s from 20:00 on 7 March 2012 to 04:00 on the 9th: the thermocouples swing
// and step, so that the pulsation tasks count cycles and the stratification tasks see
// differences on both full days and across both midnights.
std::vector<CTolmoInput> recordsOverTwoMidnights() {
  std::vector<CTolmoInput> records;
  const time_t first = test::utcSeconds(2012, 3, 7, 20, 0);
  for (time_t t = first; t <= first + 32 * 3600; t += 20) {
    CTolmoInput input{};
    input.time = {t, 0};
    const double minutes = static_cast<double>(t - first) / 60.0;
    for (int channel = 0; channel < kInputChannels; ++channel) {
      input.values[channel] = 220.0 + 40.0 * std::sin(minutes / (3.0 + channel % 7)) +
                              (static_cast<long>(minutes) / 23 % 2 == 0 ? 0.0 : 45.0) + channel;
    }
    for (int loop = 1; loop <= kLoops; ++loop) input.values[loopPressureChannel(loop)] = 15.7;
    records.push_back(input);
  }
  return records;
}

struct Cycle {
  CReportManager clock{utcTimeZone()};
  CReportManager lane_clock{utcTimeZone()};
  test::StringDaySink sink;
  DayWriter days{sink, clock};
  ModuleList modules;
};

TEST(ModuleLanesTest, TheEnginesModulesWriteTheOneThreadCyclesDays) {
  const CSettings settings;
  const std::vector<CTolmoInput> records = recordsOverTwoMidnights();

  Cycle alone;
  alone.modules = createEngineModules(&alone.clock, settings);
  CTolmoOutput output{};
  for (const CTolmoInput& record : records) {
    runRecord(alone.clock, alone.days, alone.modules, record, output);
  }
  alone.days.finish(alone.modules);

  Cycle lanes;
  lanes.modules = createEngineModules(&lanes.clock, settings);
  lanes.modules.front() = std::move(createEngineModules(&lanes.lane_clock, settings).front());
  {
    ModuleLanes two(lanes.clock, lanes.lane_clock, lanes.days, lanes.modules);
    for (const CTolmoInput& record : records) two.run(record);
    two.wait();
  }
  lanes.days.finish(lanes.modules);

  ASSERT_EQ(3u, alone.sink.days().size());
  EXPECT_EQ(alone.sink.calls(), lanes.sink.calls());
  ASSERT_EQ(alone.sink.days().size(), lanes.sink.days().size());
  for (std::size_t i = 0; i < alone.sink.days().size(); ++i) {
    const auto& want = alone.sink.days()[i];
    const auto& got = lanes.sink.days()[i];
    EXPECT_EQ(want.date, got.date);
    EXPECT_FALSE(want.data.empty()) << want.date;
    EXPECT_TRUE(want.data == got.data) << "the day data of " << want.date << " differs";
    EXPECT_TRUE(want.report == got.report) << "the report of " << want.date << " differs";
  }
}

// Ends the cycle of its third record.
class StoppingModule : public CTolmoModule {
 public:
  int run(const CTolmoInput&, CTolmoOutput*) override { return ++seen_ == 3 ? kNoOutput : 0; }
  std::string dayData(const tm&) const override { return ""; }
  std::string dayReport() const override { return ""; }

 private:
  int seen_ = 0;
};

class QuietModule : public StoppingModule {
 public:
  int run(const CTolmoInput&, CTolmoOutput*) override { return 0; }
};

TEST(ModuleLanesTest, AFirstModuleThatEndsACycleStopsTheReplay) {
  Cycle run;
  run.modules.push_back(std::make_unique<StoppingModule>());
  run.modules.push_back(std::make_unique<QuietModule>());
  ModuleLanes two(run.clock, run.lane_clock, run.days, run.modules);
  const time_t first = test::utcSeconds(2012, 3, 7, 10, 0);
  for (time_t t = first; t < first + 5; ++t) {
    CTolmoInput record{};
    record.time = {t, 0};
    two.run(record);
  }
  EXPECT_THROW(two.wait(), std::logic_error);
}

TEST(ModuleLanesTest, OneModuleIsNoLanes) {
  Cycle run;
  run.modules.push_back(std::make_unique<QuietModule>());
  EXPECT_THROW(ModuleLanes(run.clock, run.lane_clock, run.days, run.modules),
               std::invalid_argument);
}

}  // namespace
}  // namespace tolmo
