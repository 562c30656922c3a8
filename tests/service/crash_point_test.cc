// The whole service, day files and crash recovery together, on a file system in memory: a
// replay of two days across a midnight is killed at every file operation in turn, or meets a
// full disk there, and must still end with the day files of one uninterrupted run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/Settings.h"
#include "engine/runtime/channel_table.h"
#include "engine/runtime/report_manager.h"
#include "engine/runtime/value_check.h"
#include "engine/service/day_files.h"
#include "engine/service/engine_modules.h"
#include "engine/service/record_gate.h"
#include "engine/service/recovery.h"
#include "tests/support/calendar.h"
#include "tests/support/memory_file_system.h"

namespace tolmo {
namespace {

using test::MemoryFileSystem;

// Records every 60 s from 22:30 on 7 March 2012 to 01:30 on the 8th: the thermocouples swing
// and step so that the pulsation tasks count cycles and the stratification tasks see
// differences; the loop pressures stand at 15.7 MPa.
std::vector<CTolmoInput> twoDays() {
  std::vector<CTolmoInput> records;
  const time_t first = test::utcStamp(2012, 3, 7, 22, 30).tv_sec;
  for (time_t t = first; t <= first + 3 * 3600; t += 60) {
    CTolmoInput input{};
    input.time = {t, 0};
    const double minutes = static_cast<double>(t - first) / 60.0;
    for (int channel = 0; channel < kInputChannels; ++channel) {
      input.values[channel] = 220.0 + 40.0 * std::sin(minutes / (3.0 + channel % 5)) +
                              (static_cast<long>(minutes) / 17 % 2 == 0 ? 0.0 : 35.0) + channel;
    }
    for (int loop = 1; loop <= kLoops; ++loop) input.values[loopPressureChannel(loop)] = 15.7;
    records.push_back(input);
  }
  return records;
}

// One engine process: what engineMain builds, around a memory file system, fed from a list.
class Service {
 public:
  Service(MemoryFileSystem& fs, std::ostream& out)
      : files_({"out"}, out, fs),
        days_(files_, clock_),
        recovery_(
            fs, "out", calculationSettings(settings_),
            EngineState{clock_, days_, modules_, &values_},
            [this](const CTolmoInput& record) {
              CTolmoOutput output{};
              runRecord(clock_, days_, modules_, record, output, &values_);
            },
            [this] { fresh(); }, out),
        gate_(utcTimeZone(), out) {
    fresh();
    recovery_.start();
  }
  // The saved state's last record, as the start line names it.
  std::optional<timespec> named() const { return recovery_.savedLastTaken(); }
  void feed(const std::vector<CTolmoInput>& records, std::size_t from) {
    VectorSource source(records, from);
    NullSink sink;
    CTolmoInput input{};
    CTolmoOutput output{};
    runCycles(Engine{source, sink, clock_, modules_, days_, &recovery_, &gate_, &values_}, input,
              output, [] { return false; });
  }
  void stop() {
    days_.finish(modules_);
    recovery_.ended();
  }

 private:
  class VectorSource : public RecordSource {
   public:
    VectorSource(const std::vector<CTolmoInput>& records, std::size_t from)
        : records_(records), next_(from) {}
    int read_input(CTolmoInput& input) override {
      if (next_ == records_.size()) return 1;
      input = records_[next_++];
      return 0;
    }

   private:
    const std::vector<CTolmoInput>& records_;
    std::size_t next_;
  };
  class NullSink : public RecordSink {
   public:
    int send_output(const CTolmoOutput&) override { return 0; }
  };

  void fresh() {
    clock_ = CReportManager(utcTimeZone());
    modules_ = createEngineModules(&clock_, settings_);
    values_ = ValueCheck(settings_.ValueRanges);
  }

  CSettings settings_;
  CReportManager clock_{utcTimeZone()};
  DayFiles files_;
  DayWriter days_;
  ModuleList modules_;
  ValueCheck values_{settings_.ValueRanges};
  Recovery recovery_;
  RecordGate gate_;
};

// Every day file in the output folder, path and bytes.
std::vector<std::pair<std::string, std::string>> dayFiles(const MemoryFileSystem& fs) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const std::string& name : fs.files("out")) {
    if (name.rfind("brk1_", 0) == 0) found.emplace_back(name, fs.file("out/" + name));
  }
  return found;
}

// The names of the files that differ from the reference, or are missing or extra.
std::string differences(const std::vector<std::pair<std::string, std::string>>& expected,
                        const std::vector<std::pair<std::string, std::string>>& got) {
  const std::map<std::string, std::string> want(expected.begin(), expected.end());
  const std::map<std::string, std::string> have(got.begin(), got.end());
  std::string text;
  for (const auto& file : want) {
    const auto it = have.find(file.first);
    if (it == have.end()) {
      text += " missing " + file.first;
    } else if (it->second != file.second) {
      text += " differs " + file.first;
    }
  }
  for (const auto& file : have) {
    if (want.count(file.first) == 0) text += " extra " + file.first;
  }
  return text;
}

class CrashPointTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    records_ = new std::vector<CTolmoInput>(twoDays());
    MemoryFileSystem fs;
    std::ostringstream out;
    Service service(fs, out);
    service.feed(*records_, 0);
    service.stop();
    reference_ = new std::vector<std::pair<std::string, std::string>>(dayFiles(fs));
    operations_ = fs.operations();
  }
  static void TearDownTestSuite() {
    delete records_;
    delete reference_;
  }
  // Where the re-send begins: the record the start line names, or the first one.
  static std::size_t resendFrom(const std::optional<timespec>& named) {
    if (!named) return 0;
    for (std::size_t i = 0; i < records_->size(); ++i) {
      if ((*records_)[i].time.tv_sec == named->tv_sec) return i;
    }
    ADD_FAILURE() << "the start line names a record never sent: " << named->tv_sec;
    return 0;
  }

  static std::vector<CTolmoInput>* records_;
  static std::vector<std::pair<std::string, std::string>>* reference_;
  static int operations_;
};

std::vector<CTolmoInput>* CrashPointTest::records_ = nullptr;
std::vector<std::pair<std::string, std::string>>* CrashPointTest::reference_ = nullptr;
int CrashPointTest::operations_ = 0;

TEST_F(CrashPointTest, TheReferenceRunWritesBothDays) {
  ASSERT_EQ(4u, reference_->size());
  EXPECT_EQ("brk1_2012_03/brk1_2012_03_07_TolmoT.dat", (*reference_)[0].first);
  EXPECT_EQ("brk1_2012_03/brk1_2012_03_08_TolmoT.tol", (*reference_)[3].first);
  EXPECT_GT(operations_, 200) << "the journal appends, the checkpoints and the day files";
}

// A kill at every file operation of the run in turn, the stop's included; the restarted engine
// is sent the records again from the one its start line names.
TEST_F(CrashPointTest, AKillAtAnyFileOperationLosesNothing) {
  for (int k = 1; k <= operations_ + 5; ++k) {
    SCOPED_TRACE("killed at file operation " + std::to_string(k));
    MemoryFileSystem fs;
    std::ostringstream out;
    fs.crashAt(k);
    try {
      Service first(fs, out);
      first.feed(*records_, 0);
      first.stop();
    } catch (const test::Crash&) {
    }
    if (!fs.crashed()) {  // the run took fewer operations (the journal syncs by the clock)
      ASSERT_EQ("", differences(*reference_, dayFiles(fs))) << out.str();
      continue;
    }
    fs.restart();
    Service second(fs, out);
    second.feed(*records_, resendFrom(second.named()));
    second.stop();
    ASSERT_EQ("", differences(*reference_, dayFiles(fs))) << out.str();
  }
}

// A full disk for ten operations from every operation in turn, with room again before the
// engine stops: every day file is written in the end, and every failure is named.
TEST_F(CrashPointTest, AFullDiskAtAnyFileOperationLosesNothing) {
  for (int k = 1; k <= operations_; ++k) {
    SCOPED_TRACE("disk full from file operation " + std::to_string(k));
    MemoryFileSystem fs;
    std::ostringstream out;
    fs.fillDisk(k, k + 9);
    Service service(fs, out);
    service.feed(*records_, 0);
    fs.fillDisk(0, -1);  // the disk has room again before the engine stops
    service.stop();
    std::string listing;
    for (const std::string& name : fs.files("out")) listing += name + "\n";
    ASSERT_EQ("", differences(*reference_, dayFiles(fs))) << out.str() << listing;
    EXPECT_EQ(fs.failures() > 0, out.str().find("No space left on device") != std::string::npos)
        << out.str();
  }
}

}  // namespace
}  // namespace tolmo

namespace tolmo {
namespace {

// A clean stop in the middle of the first day, and another in the second: each stop writes its
// day as far as it goes, and the day goes on after the restart and replaces those files, so
// that the folder ends as the uninterrupted run left it (and holds no numbered copy).
TEST_F(CrashPointTest, StopsAndRestartsMidDayGiveTheUninterruptedRunsFiles) {
  test::MemoryFileSystem fs;
  std::ostringstream out;
  std::size_t from = 0;
  for (const std::size_t stop : {std::size_t{40}, std::size_t{120}, records_->size()}) {
    Service service(fs, out);
    const std::size_t resend = resendFrom(service.named());
    const std::vector<CTolmoInput> part(records_->begin(), records_->begin() + stop);
    service.feed(part, resend);
    service.stop();
    from = stop;
  }
  EXPECT_EQ(records_->size(), from);
  ASSERT_EQ("", differences(*reference_, dayFiles(fs))) << out.str();
  EXPECT_EQ(std::string::npos, out.str().find("is kept")) << out.str();
}

}  // namespace
}  // namespace tolmo
