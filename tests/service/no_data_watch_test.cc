// When the warning of records that stay away is due, on a clock the test moves.
#include "engine/service/no_data_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace tolmo {
namespace {

using std::chrono::seconds;

// One step of a run: the wall clock moves on, then a record is taken or the watch looks.
struct Step {
  long at;  // seconds since the start
  bool record;
  long said;  // the seconds the watch answers with, -1 for none
};

struct Case {
  const char* name;
  long after;
  std::vector<Step> steps;
};

TEST(NoDataWatch, WarnsAfterTheTimeSetThenHourlyUntilARecordComes) {
  const Case cases[] = {
      {"none from the start: due at 300 s, again an hour later",
       300,
       {{299, false, -1},
        {300, false, 300},
        {301, false, -1},
        {3899, false, -1},
        {3900, false, 3900},
        {3950, false, -1},
        {7500, false, 7500}}},
      {"a look that comes late is due once, and the next an hour after it",
       300,
       {{500, false, 500}, {600, false, -1}, {4099, false, -1}, {4100, false, 4100}}},
      {"records keep it quiet; one after a warning says how long none came",
       300,
       {{200, true, -1},
        {499, false, -1},
        {500, false, 300},
        {620, true, 420},
        {700, true, -1},
        {999, false, -1},
        {1000, false, 300}}},
      {"switched off", 0, {{300, false, -1}, {86400, false, -1}, {86401, true, -1}}},
  };
  for (const Case& c : cases) {
    NoDataWatch watch{seconds(c.after)};
    const WallClock::Time start{};
    watch.start(start);
    for (const Step& step : c.steps) {
      const WallClock::Time now = start + seconds(step.at);
      const auto said = step.record ? watch.taken(now) : watch.due(now);
      EXPECT_EQ(step.said, said ? said->count() : -1) << c.name << ", at " << step.at;
    }
  }
}

// The warning stands, with the time it named, until a record comes.
TEST(NoDataWatch, TheWarningStandsUntilARecordComes) {
  NoDataWatch watch{seconds(300)};
  const WallClock::Time start{};
  watch.start(start);
  EXPECT_FALSE(watch.standing());
  watch.due(start + seconds(300));
  EXPECT_EQ(seconds(300), watch.standing());
  watch.due(start + seconds(3900));
  EXPECT_EQ(seconds(3900), watch.standing());
  watch.taken(start + seconds(4000));
  EXPECT_FALSE(watch.standing());
}

}  // namespace
}  // namespace tolmo
