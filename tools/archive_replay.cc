/*
 * Replays each archive file in turn: it opens the file through the opener, resets the one shared
 * reader with startFile(), sends blocks until the file ends or a send fails, and then reports read
 * errors, skipped lines and files without a record. A failure marks the result false but never
 * stops the remaining files.
 */
#include "tools/archive_replay.h"

#include <cstdint>

#include "tools/archive_files.h"
#include "tools/archive_reader.h"

namespace tolmo {

namespace {

constexpr long kSecondsPerHour = 3600;

// The record's seconds since the day start.
long secondsSinceDayStart(const CTolmoInput& record, time_t day_start) {
  // The reader added header seconds (0 to 86399) to day_start, so this unsigned difference fits in
  // a long; 36000 prints as hour 10.
  return static_cast<long>(static_cast<std::uint64_t>(record.time.tv_sec) -
                           static_cast<std::uint64_t>(day_start));
}

// Sends the blocks of one open file until it ends or a send fails; false after a failed send.
// `records` counts the blocks read.
bool replayBlocks(std::istream& lines, time_t day_start, ArchiveReader& reader,
                  RecordSender& sender, std::ostream& out, long& records) {
  CTolmoInput emulation_input{};
  for (;;) {
    // Reset on each pass, because read_input_chunk adds the block's seconds to tv_sec; otherwise
    // the seconds would pile up.
    emulation_input.time = {day_start, 0};
    // The reader returns either 78 or 0, so this message ends every file, even one read in full.
    if (reader.read_input_chunk(lines, emulation_input, out) != kInputChannels) {
      out << "Input file ended prematurely" << std::endl;
      return true;
    }
    ++records;
    const long since = secondsSinceDayStart(emulation_input, day_start);
    if (since % kSecondsPerHour == 0) {
      out << "Time from day start " << since / kSecondsPerHour << std::endl;
    }
    if (!sender.write_to_mq(emulation_input)) {
      out << "Failed to write data to mq" << std::endl;
      return false;
    }
  }
}

// A file read to its end whose lines gave no block: nothing of it reached the engine.
void printNoRecord(const std::string& path, long lines, std::ostream& out) {
  out << "Archive file " << path << ": " << lines << (lines == 1 ? " line" : " lines")
      << " but no record, nothing of it is replayed" << std::endl;
}

}  // namespace

bool replayArchiveFiles(const std::vector<std::string>& files, ArchiveOpener& opener,
                        RecordSender& sender, std::ostream& out) {
  ArchiveReader reader;
  bool all_replayed = true;
  for (const auto& path : files) {
    std::string reason;
    const std::unique_ptr<std::istream> lines = opener.open(path, reason);
    if (!*lines) {
      out << "Cannot open archive file " << path << ": " << reason << std::endl;
      all_replayed = false;
      continue;
    }
    out << "Process file " << path << std::endl;
    const time_t day_start = get_DateFromFileName(path);
    out << "lCurDate =  " << day_start << std::endl;
    // Must come before each file's first read: it drops the previous file's read-ahead bytes,
    // header state and tallies.
    reader.startFile();
    long records = 0;
    if (!replayBlocks(*lines, day_start, reader, sender, out, records)) all_replayed = false;
    if (lines->bad()) {
      out << "Cannot read archive file " << path << " after line " << reader.linesRead()
          << ": the rest of it is not replayed" << std::endl;
      all_replayed = false;
    }
    reader.reportFile(path, out);
    // An empty file (no lines) and a file already reported unreadable are not flagged here.
    if (records == 0 && reader.linesRead() > 0 && !lines->bad()) {
      printNoRecord(path, reader.linesRead(), out);
      all_replayed = false;
    }
  }
  return all_replayed;
}

}  // namespace tolmo
