// The progress of a replay as its file says it: the text of a state, when it is written (once a
// second of a fake clock, however fast or slow the records go), what it holds while archive
// files given as strings are replayed, and the file itself.
#include "tools/replay_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/tools/replay_fakes.h"

namespace tolmo {

namespace {

constexpr time_t kMarch8 = 1331164800;  // 2012-03-08 00:00:00

// Keeps every text written.
class TextList : public ProgressSink {
 public:
  std::vector<std::string> texts;
  void write(const std::string& text) override { texts.push_back(text); }
};

// A sender that takes `step` seconds of the fake clock for each record.
class TimedSender : public RecordSender {
 public:
  TimedSender(double& now, double step) : now_(now), step_(step) {}
  bool write_to_mq(const CTolmoInput& /*record*/) override {
    now_ += step_;
    return true;
  }

 private:
  double& now_;
  double step_;
};

std::string progressText(long records, const char* time, int read, int total, int finished) {
  return "records " + std::to_string(records) + "\narchive_time " + time + "\nbytes_read " +
         std::to_string(read) + "\nbytes_total " + std::to_string(total) + "\nfinished " +
         std::to_string(finished) + "\n";
}

TEST(ReplayProgress, TextOfAState) {
  struct Case {
    const char* name;
    ProgressState state;
    std::string text;
  } const cases[] = {
      {"before the first record", {0, 0, 0, 1000, false}, progressText(0, "-", 0, 1000, 0)},
      // 1331164800 + 23 h 41 min 10 s = 1331164800 + 85270.
      {"in the day",
       {12, kMarch8 + 85270, 400, 1000, false},
       progressText(12, "2012-03-08 23:41:10", 400, 1000, 0)},
      {"midnight",
       {86400, kMarch8, 1000, 1000, true},
       progressText(86400, "2012-03-08 00:00:00", 1000, 1000, 1)},
      // The day start of an archive file without a date is 0.
      {"no date", {1, 5, 7, 7, true}, progressText(1, "1970-01-01 00:00:05", 7, 7, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, formatProgress(c.state)) << c.name;
}

// Two files, 8 and 12 bytes, of header lines only: a block ends when the next header has been
// read, so "0 1 2 3" gives the records of seconds 0, 1 and 2, and "10 11 12 13" those of 10, 11
// and 12. The reader takes up to 256 KiB of a file at a time: files this small are read whole
// with their first block. Each record takes half a second, so the state is written at the
// start, after the first record, after the 3rd and the 5th (a second later each), and at the
// end.
TEST(ReplayProgress, ReplayOfTwoFilesIsWrittenEverySecond) {
  StringArchives archives;
  archives.files = {{"brk1_2012_03_08", "0\n1\n2\n3\n"}, {"brk1_2012_03_09", "10\n11\n12\n13\n"}};
  double now = 100.0;
  TimedSender sender(now, 0.5);
  TextList sink;
  ReplayProgress progress(archives, sender, {{"brk1_2012_03_08", 8}, {"brk1_2012_03_09", 12}}, sink,
                          [&now] { return now; });
  progress.start();
  std::ostringstream out;
  EXPECT_TRUE(replayArchiveFiles({"brk1_2012_03_08", "brk1_2012_03_09"}, progress, progress, out));
  progress.finish();
  const std::vector<std::string> expected = {
      progressText(0, "-", 0, 20, 0),
      progressText(1, "2012-03-08 00:00:00", 8, 20, 0),
      progressText(3, "2012-03-08 00:00:02", 8, 20, 0),
      progressText(5, "2012-03-09 00:00:11", 8 + 12, 20, 0),
      progressText(6, "2012-03-09 00:00:12", 20, 20, 1),
  };
  EXPECT_EQ(expected, sink.texts);
}

// A file that cannot be opened counts as passed once the next one opens; a failed send is not
// counted (and ends its file).
TEST(ReplayProgress, FilesThatFailCountAsPassed) {
  StringArchives archives;
  archives.files = {{"brk1_2012_03_09", "10\n11\n12\n"}};
  archives.refused = {{"brk1_2012_03_08", "Permission denied"}};
  RecordList queue;
  queue.failing = {1};
  double now = 0.0;
  TextList sink;
  ReplayProgress progress(archives, queue, {{"brk1_2012_03_08", 20}, {"brk1_2012_03_09", 9}}, sink,
                          [&now] { return now; });
  now = 5.0;  // the first record is written
  std::ostringstream out;
  EXPECT_FALSE(replayArchiveFiles({"brk1_2012_03_08", "brk1_2012_03_09"}, progress, progress, out));
  EXPECT_EQ(std::vector<std::string>{progressText(1, "2012-03-09 00:00:10", 20 + 9, 29, 0)},
            sink.texts);
}

TEST(ReplayProgress, LooksAtTheClockSeldomWhenFastAndEveryRecordWhenSlow) {
  struct Case {
    const char* name;
    double step;  // seconds per record
    long records;
    long most_reads;  // clock readings at most
    std::size_t writes;
  } const cases[] = {
      // 20,000 records a second for 3.5 s: the looks settle 10 to 100 ms apart (about 250);
      // the first record is written, then one a second.
      {"fast", 0.00005, 70000, 400, 4},
      // Two records a second: one reading at the start and one for every record; the 1st,
      // 3rd, 5th, 7th and 9th record are written.
      {"slow", 0.5, 10, 11, 5},
  };
  for (const Case& c : cases) {
    double now = 0.0;
    long reads = 0;
    StringArchives archives;
    TimedSender sender(now, c.step);
    TextList sink;
    ReplayProgress progress(archives, sender, {}, sink, [&] {
      ++reads;
      return now;
    });
    CTolmoInput record{};
    for (long i = 0; i < c.records; ++i) ASSERT_TRUE(progress.write_to_mq(record)) << c.name;
    EXPECT_LE(reads, c.most_reads) << c.name;
    EXPECT_EQ(c.writes, sink.texts.size()) << c.name;
  }
}

TEST(ReplayProgress, ProgressOptionIsTakenOutOfTheArguments) {
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    bool taken;
    std::vector<const char*> rest;
    std::string path;
  } const cases[] = {
      {"none", {"p", "archive"}, true, {"p", "archive"}, ""},
      {"first", {"p", "--progress", "f", "archive"}, true, {"p", "archive"}, "f"},
      {"after", {"p", "archive", "out", "--progress", "f"}, true, {"p", "archive", "out"}, "f"},
      {"no file", {"p", "archive", "--progress"}, false, {"p", "archive"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> rest;
    std::string path;
    EXPECT_EQ(c.taken,
              takeProgressOption(static_cast<int>(c.argv.size()), c.argv.data(), rest, path))
        << c.name;
    EXPECT_EQ(c.rest, rest) << c.name;
    EXPECT_EQ(c.path, path) << c.name;
  }
}

TEST(ReplayProgress, FileIsReplacedWholeAndAFailureToldOnce) {
  const std::string dir = test::makeTempDir();
  std::ostringstream err;
  ProgressFile file(dir + "/progress", "input_provider", err);
  file.write("records 1\n");
  file.write("records 2\n");
  EXPECT_EQ("records 2\n", test::readFile(dir + "/progress"));
  EXPECT_FALSE(test::fileExists(dir + "/progress.new"));
  EXPECT_EQ("", err.str());

  ProgressFile nowhere(dir + "/missing/progress", "input_provider", err);
  nowhere.write("records 1\n");
  nowhere.write("records 2\n");
  EXPECT_EQ("input_provider: cannot write the progress file " + dir +
                "/missing/progress: No such file or directory\n",
            err.str());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tolmo
