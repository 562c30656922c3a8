#include "engine/service/running_day.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/Settings.h"
#include "engine/runtime/channel_table.h"
#include "engine/runtime/report_manager.h"
#include "engine/service/day_files.h"
#include "engine/service/engine_modules.h"
#include "tests/support/calendar.h"
#include "tests/support/memory_file_system.h"

namespace tolmo {
namespace {

using test::MemoryFileSystem;

const char kMonth[] = "out/brk1_2012_03/";

// A record a minute from 22:00 on 7 March 2012, the thermocouples swinging so that the tasks
// have turning points and differences to show.
CTolmoInput minute(int n) {
  CTolmoInput input{};
  input.time = {test::utcStamp(2012, 3, 7, 22).tv_sec + 60 * n, 0};
  for (int channel = 0; channel < kInputChannels; ++channel) {
    input.values[channel] = 230.0 + 45.0 * std::sin(n / (2.0 + channel % 4)) + channel;
  }
  for (int loop = 1; loop <= kLoops; ++loop) input.values[loopPressureChannel(loop)] = 15.7;
  return input;
}

// The engine's modules, day writer and day files on a memory file system, with the running day
// written whenever the fake clock has moved on by the interval.
class Engine {
 public:
  explicit Engine(MemoryFileSystem& fs, time_t interval = 60)
      : files_({"out"}, out_, fs),
        days_(files_, clock_),
        modules_(createEngineModules(&clock_, settings_)),
        running_(days_, modules_, interval, nullptr, [this] { return now_; }) {}
  void take(int first, int count) {
    for (int n = first; n < first + count; ++n) {
      const CTolmoInput input = minute(n);
      running_.received(input);
      CTolmoOutput output{};
      runRecord(clock_, days_, modules_, input, output);
      running_.completed(input);
    }
  }
  void wait(time_t seconds) { now_ += seconds; }
  void stop() { days_.finish(modules_); }
  std::string said() const { return out_.str(); }

 private:
  std::ostringstream out_;
  CSettings settings_;
  CReportManager clock_{utcTimeZone()};
  DayFiles files_;
  DayWriter days_;
  ModuleList modules_;
  time_t now_ = 1000;
  RunningDay running_;
};

// The running-day files hold what the day's files would hold had the day ended at the last
// record; they stay until the day's files are written, and only the interval writes them again.
TEST(RunningDayTest, RunningFilesAreTheDaySoFarUntilTheDayIsWritten) {
  MemoryFileSystem fs;
  Engine engine(fs);
  engine.take(0, 30);
  EXPECT_EQ(EntryKind::kNone, fs.kind(std::string(kMonth) + "brk1_2012_03_07_TolmoT.running.dat"))
      << "no interval has passed yet";
  engine.wait(60);
  engine.take(30, 1);
  const std::string data = fs.file(std::string(kMonth) + "brk1_2012_03_07_TolmoT.running.dat");
  const std::string report = fs.file(std::string(kMonth) + "brk1_2012_03_07_TolmoT.running.tol");
  engine.wait(59);
  engine.take(31, 5);
  EXPECT_EQ(data, fs.file(std::string(kMonth) + "brk1_2012_03_07_TolmoT.running.dat"))
      << "written again only after the interval";

  // The same 31 records, then a stop: the day's files are the running files' bytes.
  MemoryFileSystem other;
  Engine stopped(other);
  stopped.take(0, 31);
  stopped.stop();
  EXPECT_EQ(data, other.file(std::string(kMonth) + "brk1_2012_03_07_TolmoT.dat"));
  EXPECT_EQ(report, other.file(std::string(kMonth) + "brk1_2012_03_07_TolmoT.tol"));
  EXPECT_EQ(0u, data.find("07.03.2012"));

  engine.take(36, 150);  // past midnight: the 7th is written and its running files go
  EXPECT_EQ(std::vector<std::string>({"brk1_2012_03_07_TolmoT.dat", "brk1_2012_03_07_TolmoT.tol"}),
            fs.files(kMonth));
  engine.wait(60);
  engine.take(186, 1);
  EXPECT_EQ(EntryKind::kRegular,
            fs.kind(std::string(kMonth) + "brk1_2012_03_08_TolmoT.running.dat"));
  engine.stop();
  EXPECT_EQ(4u, fs.files(kMonth).size()) << "the stop writes the 8th, its running files go";
  EXPECT_EQ("", engine.said());
}

TEST(RunningDayTest, AnIntervalOfZeroWritesNoRunningDay) {
  MemoryFileSystem fs;
  Engine engine(fs, 0);
  engine.take(0, 10);
  engine.wait(3600);
  engine.take(10, 10);
  EXPECT_TRUE(fs.files("out").empty());
}

// A running day that cannot be written is named once, and once more when it can again; the
// day's own files are not touched by it.
TEST(RunningDayTest, AFailedRunningDayIsNamedOnceAndAgainWhenItIsWritten) {
  MemoryFileSystem fs;
  Engine engine(fs);
  engine.take(0, 5);
  fs.fillDisk(fs.operations() + 1, 1 << 30);
  for (int i = 0; i < 3; ++i) {
    engine.wait(60);
    engine.take(5 + i, 1);
  }
  fs.fillDisk(0, -1);
  engine.wait(60);
  engine.take(8, 1);
  EXPECT_EQ(
      "Running day file out/brk1_2012_03/brk1_2012_03_07_TolmoT.running.dat cannot be written: No "
      "space left on device; it is tried again at the next interval\n"
      "Running day files of brk1_2012_03_07 written again\n",
      engine.said());
  EXPECT_EQ(std::vector<std::string>(
                {"brk1_2012_03_07_TolmoT.running.dat", "brk1_2012_03_07_TolmoT.running.tol"}),
            fs.files(kMonth));
}

}  // namespace
}  // namespace tolmo
