// Reading archive files into input records: the tools' reader against the std::getline reader
// kept with the tests as the reference, for one block of 78 lines of the sample archive and for
// a whole hour's file replayed into a sender that keeps nothing (from memory, and from a file on
// disk through the file opener). "per_record" is the CPU time of one record.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "engine/runtime/tolmo_records.h"
#include "tests/tools/archive_reader_reference.h"
#include "tools/archive_file.h"
#include "tools/archive_reader.h"
#include "tools/archive_replay.h"
#include "tools/sample_archive.h"

namespace {

constexpr time_t kFirst = 1331078400;  // 2012-03-07 00:00:00
constexpr long kHour = 3600;
constexpr long kBlocksPerText = 1000;

std::string sampleText(long seconds) {
  std::ostringstream text;
  for (long second = 0; second < seconds; ++second) tolmo::writeSampleBlock(text, kFirst + second);
  return text.str();
}

void countRecords(benchmark::State& state, long records) {
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Reads one block per iteration from a text of a thousand blocks, starting over at its end.
template <class Reader>
void BM_Block(benchmark::State& state) {
  const std::string text = sampleText(kBlocksPerText);
  std::istringstream lines(text);
  std::ostringstream log;
  Reader reader;
  CTolmoInput record{};
  long records = 0;
  for (auto _ : state) {
    record.time = {kFirst, 0};
    if (reader.read_input_chunk(lines, record, log) == tolmo::kInputChannels) {
      ++records;
    } else {
      state.PauseTiming();
      lines.clear();
      lines.str(text);
      reader.startFile();
      log.str("");
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(record);
  }
  countRecords(state, records);
}

// The bytes of a string as a stream, without a copy.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(const std::string& text) {
    char* bytes = const_cast<char*>(text.data());
    setg(bytes, bytes, bytes + text.size());
  }
};

class TextStream : public std::istream {
 public:
  explicit TextStream(const std::string& text) : std::istream(nullptr), buffer_(text) {
    rdbuf(&buffer_);
  }

 private:
  TextBuffer buffer_;
};

class MemoryOpener : public tolmo::ArchiveOpener {
 public:
  explicit MemoryOpener(const std::string& text) : text_(text) {}
  std::unique_ptr<std::istream> open(const std::string& /*path*/,
                                     std::string& /*reason*/) override {
    return std::make_unique<TextStream>(text_);
  }

 private:
  const std::string& text_;
};

// The file opener the provider had before: a plain std::ifstream.
class PlainFileOpener : public tolmo::ArchiveOpener {
 public:
  std::unique_ptr<std::istream> open(const std::string& path, std::string& /*reason*/) override {
    return std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
  }
};

class NullSender : public tolmo::RecordSender {
 public:
  long sent = 0;
  bool write_to_mq(const CTolmoInput& record) override {
    benchmark::DoNotOptimize(record);
    ++sent;
    return true;
  }
};

struct ToolsReplay {
  static bool replay(const std::string& path, tolmo::ArchiveOpener& opener,
                     tolmo::RecordSender& sender, std::ostream& out) {
    return tolmo::replayArchiveFiles({path}, opener, sender, out);
  }
};

struct ReferenceReplay {
  static bool replay(const std::string& path, tolmo::ArchiveOpener& opener,
                     tolmo::RecordSender& sender, std::ostream& out) {
    return tolmo::reference::replayArchiveFiles({path}, opener, sender, out);
  }
};

void runReplays(benchmark::State& state,
                bool (*replay)(const std::string&, tolmo::ArchiveOpener&, tolmo::RecordSender&,
                               std::ostream&),
                const std::string& path, tolmo::ArchiveOpener& opener) {
  NullSender sender;
  for (auto _ : state) {
    std::ostringstream out;
    if (!replay(path, opener, sender, out)) state.SkipWithError("the replay failed");
  }
  countRecords(state, sender.sent);
}

// An hour's file (3600 blocks) replayed from memory.
template <class Replay>
void BM_HourFromMemory(benchmark::State& state) {
  const std::string text = sampleText(kHour);
  MemoryOpener opener(text);
  runReplays(state, &Replay::replay, "brk1_2012_03_07", opener);
}

// An hour's file replayed from disk: the reference through a plain std::ifstream, as the
// provider opened files before, the tools' reader through the provider's file opener.
template <class Replay, class Opener>
void BM_HourFromFile(benchmark::State& state) {
  char folder[] = "/tmp/tolmo_provider_bench_XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  const std::string path = std::string(folder) + "/brk1_2012_03_07";
  {
    std::ofstream file(path, std::ios::binary);
    file << sampleText(kHour);
  }
  Opener opener;
  runReplays(state, &Replay::replay, path, opener);
  std::remove(path.c_str());
  std::remove(folder);
}

BENCHMARK_TEMPLATE(BM_Block, tolmo::reference::ArchiveReader);
BENCHMARK_TEMPLATE(BM_Block, tolmo::ArchiveReader);
BENCHMARK_TEMPLATE(BM_HourFromMemory, ReferenceReplay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HourFromMemory, ToolsReplay)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HourFromFile, ReferenceReplay, PlainFileOpener)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HourFromFile, ToolsReplay, tolmo::FileArchiveOpener)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
