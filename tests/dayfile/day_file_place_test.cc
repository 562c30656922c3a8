// What stands beside a day-data file, by its name: the running day's or not, its report and the
// folder of its page.
#include "tools/dayfile/day_file_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dayfile {
namespace {

TEST(DayFilePlaceTest, ReportAndPageByTheName) {
  const struct {
    const char* path;
    bool running;
    std::optional<std::string> report;
    const char* page;
  } cases[] = {
      {"out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat", false,
       "out/brk1_2012_03/brk1_2012_03_07_TolmoT.tol", "out/brk1_2012_03/brk1_2012_03_07_charts"},
      {"/o/brk1_2012_03_08_TolmoT.running.dat", true, "/o/brk1_2012_03_08_TolmoT.running.tol",
       "/o/brk1_2012_03_08_running_charts"},
      {"brk1_2012_03_07_TolmoT.dat", false, "brk1_2012_03_07_TolmoT.tol", "brk1_2012_03_07_charts"},
      // A numbered copy: no report of its own name, its page beside it under its name.
      {"o/brk1_2012_03_07_TolmoT.dat.1", false, std::nullopt,
       "o/brk1_2012_03_07_TolmoT.dat_charts"},
      // Names the engine does not write: the report and page by the name as it stands.
      {"o/d.running.dat", false, "o/d.running.tol", "o/d.running_charts"},
      {"o/brk1_2012_02_30_TolmoT.dat", false, "o/brk1_2012_02_30_TolmoT.tol",
       "o/brk1_2012_02_30_TolmoT_charts"},  // no such date: no name the engine writes
      {"o/.dat", false, "o/.tol", "o/.dat_charts"},
      {"o/day", false, std::nullopt, "o/day_charts"},
  };
  for (const auto& c : cases) {
    const DayFilePlace place = placeOf(c.path);
    EXPECT_EQ(c.running, place.running) << c.path;
    EXPECT_EQ(c.report, place.report) << c.path;
    EXPECT_EQ(c.page, place.page_folder) << c.path;
  }
}

}  // namespace
}  // namespace dayfile
