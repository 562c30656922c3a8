// The archive reader and replay under libFuzzer (-DTOLMO_FUZZ=ON with clang++), and the entry
// point the seed corpus replay of the tests calls in the normal build. The bytes are one
// archive file. Besides surviving any bytes, reading must keep its promises: every call gives
// a whole record (78 values) or none, every record is timed within the file's day, every line
// is read and at most all of them skipped, a NaN that no field spelled is the quiet NaN, the
// replay sends the very records the reader gives, file by file, with nothing carried from one
// file into the next, and it tells of lost input just when a file's lines gave no record. And
// the reader reads as the std::getline reader kept with the tests
// (tests/tools/archive_reader_reference.h): the same records byte for byte, the same lines
// printed and counted. A broken promise aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/archive_reader_reference.h"
#include "tools/archive_reader.h"
#include "tools/archive_replay.h"

namespace {

constexpr time_t kFirstDay = 1331078400;  // 2012-03-07 00:00:00, the day of kFiles[0]
constexpr time_t kSecondsPerDay = 86400;
const char* const kFiles[] = {"fuzz/brk1_2012_03_07", "fuzz/brk1_2012_03_08"};
constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000;

void require(bool promise) {
  if (!promise) std::abort();
}

// Every file holds the same bytes.
class SameBytes : public tolmo::ArchiveOpener {
 public:
  explicit SameBytes(const std::string& bytes) : bytes_(bytes) {}
  std::unique_ptr<std::istream> open(const std::string& /*path*/,
                                     std::string& /*reason*/) override {
    return std::make_unique<std::istringstream>(bytes_);
  }

 private:
  const std::string& bytes_;
};

class RecordList : public tolmo::RecordSender {
 public:
  std::vector<CTolmoInput> records;
  bool write_to_mq(const CTolmoInput& record) override {
    records.push_back(record);
    return true;
  }
};

long lineCount(const std::string& bytes) {
  long lines = 0;
  for (char c : bytes) lines += c == '\n';
  return lines + (!bytes.empty() && bytes.back() != '\n');
}

// Some spelling of NaN, which strtod reads with the sign and payload written.
bool spellsNaN(const std::string& bytes) {
  for (std::size_t i = 0; i + 3 <= bytes.size(); ++i) {
    if ((bytes[i] | 0x20) == 'n' && (bytes[i + 1] | 0x20) == 'a' && (bytes[i + 2] | 0x20) == 'n') {
      return true;
    }
  }
  return false;
}

void checkRecord(const CTolmoInput& record, time_t day_start, bool nan_spelled) {
  require(record.time.tv_sec >= day_start && record.time.tv_sec < day_start + kSecondsPerDay);
  require(record.time.tv_nsec == 0);
  for (double value : record.values) {
    if (!std::isnan(value)) continue;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    require(bits == kQuietNaN || nan_spelled);
  }
}

// What reading the bytes block by block with a reader alone gives.
struct Reading {
  std::vector<CTolmoInput> records;
  std::string log;
  std::string report;
  long lines = 0;
};

template <class Reader>
Reading readBlocks(const std::string& bytes) {
  std::istringstream lines(bytes);
  std::ostringstream log;
  Reader reader;
  Reading reading;
  for (;;) {
    CTolmoInput record{};
    record.time = {kFirstDay, 0};
    const int count = reader.read_input_chunk(lines, record, log);
    if (count == 0) break;
    require(count == tolmo::kInputChannels);
    reading.records.push_back(record);
  }
  CTolmoInput after_the_end{};
  require(reader.read_input_chunk(lines, after_the_end, log) == 0);
  const long lines_in_file = lineCount(bytes);
  require(reader.linesRead() == lines_in_file);
  const auto& tallies = reader.tallies();
  for (const auto* tally :
       {&tallies.empty, &tallies.bad_header, &tallies.tag_without_separator,
        &tallies.data_without_header, &tallies.too_long, &tallies.not_a_number}) {
    require(tally->count >= 0 && tally->count <= lines_in_file);
    require(tally->count == 0 || (tally->first_line >= 1 && tally->first_line <= lines_in_file));
  }
  require(tallies.skipped() + static_cast<long>(reading.records.size()) <= lines_in_file);
  reading.log = log.str();
  std::ostringstream report;
  reader.reportFile("fuzz", report);
  reading.report = report.str();
  reading.lines = reader.linesRead();
  return reading;
}

bool sameRecords(const std::vector<CTolmoInput>& a, const std::vector<CTolmoInput>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool nan_spelled = spellsNaN(bytes);
  const Reading reading = readBlocks<tolmo::ArchiveReader>(bytes);
  const std::vector<CTolmoInput>& read = reading.records;
  for (const auto& record : read) checkRecord(record, kFirstDay, nan_spelled);
  const Reading reference = readBlocks<tolmo::reference::ArchiveReader>(bytes);
  require(sameRecords(reference.records, read));
  require(reference.log == reading.log && reference.report == reading.report);

  // Every record is sent, so input is lost only where a file holds lines but gives no record.
  const bool whole = !read.empty() || reading.lines == 0;
  SameBytes opener(bytes);
  RecordList sent;
  std::ostringstream out;
  require(tolmo::replayArchiveFiles({kFiles[0], kFiles[1]}, opener, sent, out) == whole);
  RecordList reference_sent;
  std::ostringstream reference_out;
  require(tolmo::reference::replayArchiveFiles({kFiles[0], kFiles[1]}, opener, reference_sent,
                                               reference_out) == whole);
  require(sameRecords(reference_sent.records, sent.records));
  require(reference_out.str() == out.str());
  require(sent.records.size() == 2 * read.size());
  for (std::size_t i = 0; i < sent.records.size(); ++i) {
    CTolmoInput expected = read[i % read.size()];
    if (i >= read.size()) expected.time.tv_sec += kSecondsPerDay;  // the second file's day
    require(std::memcmp(&expected, &sent.records[i], sizeof expected) == 0);
  }
  return 0;
}
