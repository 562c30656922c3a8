// The input provider's run from its arguments to its exit status, with the queue and the
// archive files' contents replaced by fakes (the folder is listed from disk): what ends a run
// before anything is sent, and what tells that input was lost.
#include "tools/input_provider_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/tools/replay_fakes.h"

namespace tolmo {

namespace {

// Base for the expected record times; the single record in `block` is expected to be sent at
// kMarch8 + 5.
constexpr time_t kMarch8 = 1331164800;  // 2012-03-08 00:00:00

// One run of the provider: its argument, the folder it finds, how the fake queue behaves, and the
// status, sends, queue removal and output tail expected.
struct ProviderCase {
  const char* name;
  const char* path;  // below the case's folder ("" the folder itself); nullptr: no argument
  std::map<std::string, std::string> files;    // in the folder, name and text
  std::map<std::string, std::string> refused;  // in the folder, name and reason
  // Handed to the fake queue as its failing sends; in "a failed send", {0} leaves only the second
  // file's record among those sent.
  std::vector<int> failing_sends;
  bool queue_opens;
  int status;
  std::vector<time_t> sent;  // the times of the records sent
  // False both when no path is given and when the queue cannot be opened; true for every run that
  // got the queue.
  bool queue_removed;
  std::string output_end;  // what the output ends with; "{dir}" stands for the folder
};

std::string replaceDir(std::string text, const std::string& dir) {
  const std::string mark = "{dir}";
  // Replaces every "{dir}", 5 being the mark's length; e.g. "Cannot examine {dir}/missing" with
  // dir "/tmp/a" gives "Cannot examine /tmp/a/missing".
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

// Status 0 when every record is sent, 1 when the run ends before anything is sent, and 2 when
// input was lost but the remaining files were still replayed.
TEST(InputProviderRun, ExitStatusOfEachEnding) {
  const std::string block = fullBlock("5", 0);
  // The last start line, so a run that stops right after its start lines, as when the queue cannot
  // be opened, ends its output with it.
  const std::string start_lines_end = "sizeof(struct CTolmoInput) = 640\n";
  const ProviderCase cases[] = {
      {"no path",
       nullptr,
       {},
       {},
       {},
       true,
       1,
       {},
       false,
       "incorrect input parameters\nusage:\ninput_provider input_file_path\n"},
      {"the queue cannot be opened",
       "",
       {{"brk1_2012_03_08", block}},
       {},
       {},
       false,
       1,
       {},
       false,
       start_lines_end},
      {"the path cannot be examined",
       "missing",
       {},
       {},
       {},
       true,
       1,
       {},
       true,
       start_lines_end + "Cannot examine {dir}/missing: No such file or directory\n"},
      {"a folder without archive files",
       "",
       {{"other_2012_03_08", block}},
       {},
       {},
       true,
       1,
       {},
       true,
       "\n\nNo archive file to replay in {dir}\n"},
      {"every record sent",
       "",
       {{"brk1_2012_03_08", block}},
       {},
       {},
       true,
       0,
       {kMarch8 + 5},
       true,
       "lCurDate =  1331164800\nInput file ended prematurely\n"},
      {"one archive file given by name",
       "brk1_2012_03_08",
       {{"brk1_2012_03_08", block}},
       {},
       {},
       true,
       0,
       {kMarch8 + 5},
       true,
       "Input file ended prematurely\n"},
      {"a file that cannot be opened",
       "",
       {{"brk1_2012_03_08", block}},
       {{"brk1_2012_03_07", "Permission denied"}},
       {},
       true,
       2,
       {kMarch8 + 5},
       true,
       "Cannot open archive file {dir}/brk1_2012_03_07: Permission denied\n"
       "Process file {dir}/brk1_2012_03_08\nlCurDate =  1331164800\n"
       "Input file ended prematurely\n"},
      {"a file whose lines give no record",
       "",
       {{"brk1_2012_03_07", "10:00:00\n11JEC11CT701;1\n"}, {"brk1_2012_03_08", block}},
       {},
       {},
       true,
       2,
       {kMarch8 + 5},
       true,
       "Archive file {dir}/brk1_2012_03_07: 2 lines but no record, nothing of it is replayed\n"
       "Process file {dir}/brk1_2012_03_08\nlCurDate =  1331164800\n"
       "Input file ended prematurely\n"},
      {"a failed send",
       "",
       {{"brk1_2012_03_07", block}, {"brk1_2012_03_08", block}},
       {},
       {0},
       true,
       2,
       {kMarch8 + 5},
       true,
       "Failed to write data to mq\nProcess file {dir}/brk1_2012_03_08\n"
       "lCurDate =  1331164800\nInput file ended prematurely\n"},
  };
  for (const auto& c : cases) {
    const std::string dir = test::makeTempDir();
    StringArchives archives;
    // Each file is written to disk, because the folder is listed from disk, and is also put in the
    // fake under its full path, which is where its text is read from.
    for (const auto& [name, text] : c.files) {
      std::ofstream(dir + "/" + name) << text;
      archives.files[dir + "/" + name] = text;
    }
    for (const auto& [name, reason] : c.refused) {
      // A refused file must still exist on disk so that the listing finds it; the fake then gives
      // its reason when it is opened.
      std::ofstream(dir + "/" + name) << block;
      archives.refused[dir + "/" + name] = reason;
    }
    RecordList queue;
    queue.opens = c.queue_opens;
    queue.failing = c.failing_sends;
    // nullptr passes no argument, "" names the folder itself, and any other value names an entry
    // below it.
    const std::string path = c.path == nullptr ? "" : dir + (*c.path ? "/" : "") + c.path;
    std::vector<const char*> argv = {"input_provider"};
    if (c.path != nullptr) argv.push_back(path.c_str());
    std::ostringstream out;

    EXPECT_EQ(c.status,
              runInputProvider(static_cast<int>(argv.size()), argv.data(), queue, archives, out))
        << c.name << "\n"
        << out.str();
    std::vector<time_t> sent;
    for (const auto& record : queue.records) sent.push_back(record.time.tv_sec);
    EXPECT_EQ(c.sent, sent) << c.name;
    EXPECT_EQ(c.queue_removed, queue.removed) << c.name;
    // Whatever the ending, including a failed open or a usage error, the queue must not be left
    // open.
    EXPECT_FALSE(queue.open_now) << c.name << ": the queue is left open";
    const std::string output = out.str();
    const std::string end = replaceDir(c.output_end, dir);
    // Only the tail is compared because the start lines come first; the size check keeps the
    // offset from going below zero.
    EXPECT_TRUE(output.size() >= end.size() &&
                output.compare(output.size() - end.size(), end.size(), end) == 0)
        << c.name << ": the output ends otherwise:\n"
        << output;
    // Each case gets a fresh folder, so files from one case never appear in the next case's
    // listing.
    std::filesystem::remove_all(dir);
  }
}

}  // namespace

}  // namespace tolmo
