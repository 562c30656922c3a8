// One absurd record between ordinary ones, through the engine's real pulsation and
// stratification modules: checked, it adds no cycle mark and no day maximum, whatever it holds;
// unchecked, it would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/runtime/Settings.h"
#include "engine/runtime/report_manager.h"
#include "engine/runtime/time_zone.h"
#include "engine/runtime/value_check.h"
#include "engine/service/day_writer.h"
#include "engine/service/engine_loop.h"
#include "engine/service/engine_modules.h"
#include "tests/support/calendar.h"
#include "tests/support/string_day_sink.h"
#include "tools/sample_archive.h"

namespace tolmo {

namespace {

// The sample archive's plant from 22:50 to the end of the day: by 23:45 every Duhamel window
// is full, loop 1's make-up nozzle has had its cold injections (cycle marks) and feedwater line
// 1 its cold layer (a stratification maximum above the limit) is under way.
const time_t kFirst = test::utcSeconds(2012, 3, 7, 22, 50, 0);
const time_t kEnd = test::utcSeconds(2012, 3, 8, 0, 0, 0);
const time_t kAbsurdTime = test::utcSeconds(2012, 3, 7, 23, 45, 0);

CTolmoInput ordinaryRecord(time_t time) {
  CTolmoInput record{};
  record.time = {time, 0};
  for (int channel = 0; channel < kInputChannels; ++channel) {
    record.values[channel] = sampleValue(channel, time);
  }
  return record;
}

CTolmoInput absurdRecord(time_t time, double value) {
  CTolmoInput record{};
  record.time = {time, 0};
  for (double& channel_value : record.values) channel_value = value;
  return record;
}

// The engine's modules, built as the engine builds them, over a day of records.
class ModuleRun {
 public:
  ModuleRun() : modules_(createEngineModules(&clock_, settings_)) {}

  // The output record after the cycle.
  CTolmoOutput feed(const CTolmoInput& input) {
    EXPECT_EQ(0, runRecord(clock_, writer_, modules_, input, output_));
    return output_;
  }

 private:
  CSettings settings_;
  CReportManager clock_{utcTimeZone()};
  ModuleList modules_;
  test::StringDaySink sink_;
  DayWriter writer_{sink_, clock_};
  CTolmoOutput output_{};
};

// What the output record carries of the cycle marks and the day maxima: every pulsation count
// (half-cycles since the start) and every stratification day maximum.
struct MarksAndMaxima {
  std::vector<int32_t> counts;
  std::vector<double> maxima;

  bool operator==(const MarksAndMaxima& other) const {
    return counts == other.counts && maxima == other.maxima;
  }
  long totalCount() const {
    long total = 0;
    for (int32_t count : counts) total += count;
    return total;
  }
};

MarksAndMaxima marksAndMaxima(const CTolmoOutput& o) {
  MarksAndMaxima result;
  for (int i = 0; i < 4; ++i) {
    result.counts.insert(result.counts.end(), {o.lab_eu903[i], o.lab_eu902[i], o.kba_eu905[i],
                                               o.jnd_eu001[i], o.jnb_eu003[i]});
    result.maxima.insert(result.maxima.end(),
                         {o.max_feedwater[i], o.max_hot_leg[i], o.max_cold_leg[i]});
  }
  result.counts.insert(result.counts.end(), {o.jef_eu916, o.jef_eu915, o.jef_eu926, o.jef_eu927,
                                             o.jef_eu911, o.jef_eu910});
  result.maxima.insert(result.maxima.end(), {o.max_spray, o.max_surge});
  return result;
}

// The day's outputs after each second from the absurd record's on. With `absurd` null the
// second of the absurd record has no record at all; `check` runs ValueCheck on every record.
std::vector<CTolmoOutput> runDay(const CTolmoInput* absurd, bool check) {
  ModuleRun run;
  ValueCheck value_check{ChannelRanges()};
  std::vector<CTolmoOutput> outputs;
  for (time_t time = kFirst; time < kEnd; ++time) {
    CTolmoInput record = time == kAbsurdTime && absurd != nullptr ? *absurd : ordinaryRecord(time);
    if (time == kAbsurdTime && absurd == nullptr) continue;
    if (check) value_check.apply(record);
    const CTolmoOutput output = run.feed(record);
    if (time > kAbsurdTime) outputs.push_back(output);
  }
  return outputs;
}

TEST(AbsurdRecord, AddsNoCycleMarkAndNoMaximum) {
  const std::vector<CTolmoOutput> without = runDay(nullptr, true);
  ASSERT_FALSE(without.empty());
  const MarksAndMaxima reference = marksAndMaxima(without.back());
  ASSERT_GT(reference.totalCount(), 0) << "the day has cycle marks of its own";

  struct Case {
    const char* name;
    double value;
  } cases[] = {{"+inf", std::numeric_limits<double>::infinity()},
               {"-inf", -std::numeric_limits<double>::infinity()},
               {"1e308", 1e308},
               {"9999", 9999.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CTolmoInput absurd = absurdRecord(kAbsurdTime, c.value);
    const std::vector<CTolmoOutput> checked = runDay(&absurd, true);
    ASSERT_EQ(without.size(), checked.size());
    // Every second after it, the counts and maxima are those of the day without it.
    for (std::size_t i = 0; i < checked.size(); ++i) {
      ASSERT_TRUE(marksAndMaxima(without[i]) == marksAndMaxima(checked[i]))
          << c.name << ", " << i + 1 << " s after the absurd record";
    }
  }

  // The fixture shows the fault: unchecked, +inf counts half-cycles that never happened.
  const CTolmoInput absurd = absurdRecord(kAbsurdTime, std::numeric_limits<double>::infinity());
  const MarksAndMaxima unchecked = marksAndMaxima(runDay(&absurd, false).back());
  EXPECT_GT(unchecked.totalCount(), reference.totalCount());
}

}  // namespace

}  // namespace tolmo
