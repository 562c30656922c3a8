// The archive reading written plainly: each file read with std::getline, every channel's tag
// looked for in every line, the line rules of tools/archive_reader.h spelled out once more.
// Kept beside the tests as the judge of what reading a file must give: the tools' reader must
// send the same records byte for byte, print the same lines and count the same skipped lines
// for any bytes.
#ifndef TOLMO_TESTS_TOOLS_ARCHIVE_READER_REFERENCE_H_
#define TOLMO_TESTS_TOOLS_ARCHIVE_READER_REFERENCE_H_

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/runtime/tolmo_records.h"
#include "tools/archive_replay.h"

namespace tolmo {
namespace reference {

// How many lines of a file were of one kind, and the first of them (counted from 1).
struct LineTally {
  long count = 0;
  long first_line = 0;
  void add(long line);
};

// What reading a file passed over.
struct FileTallies {
  LineTally empty;
  LineTally bad_header;
  LineTally tag_without_separator;
  LineTally data_without_header;
  LineTally too_long;
  LineTally not_a_number;  // values sent as NaN; these lines are not skipped
  long skipped() const;
};

class ArchiveReader {
 public:
  ArchiveReader();

  // Reads the next block of `lines` into `record`: adds the block's seconds to
  // record.time.tv_sec and sets all 78 values. A block's header is read by the call that ends
  // the block before it. Returns the number of values set: 78, or 0 when the file holds no
  // further block. At the end of the file prints "<tag> is NaN" to `log` for every channel the
  // last block lacks.
  int read_input_chunk(std::istream& lines, CTolmoInput& record, std::ostream& log);

  // Starts a new file: forgets a block header read before (no record spans two files), the
  // line count and the tallies.
  void startFile();

  // The lines of the current file read so far.
  long linesRead() const { return line_number_; }
  const FileTallies& tallies() const { return tallies_; }

  // Prints what reading the file `path` passed over, one line for the skipped lines and one for
  // the values that are not numbers; nothing when there was none:
  //   Archive file <path>: skipped 4 lines: empty 2 (first line 17), bad header 1 (first line
  //   99), tag without ';' 1 (first line 40)
  //   Archive file <path>: 3 values are not numbers, sent as NaN (first line 42)
  // The skipped kinds come in the order of FileTallies, each only when it occurred; the last
  // kind is "data without a header".
  void reportFile(const std::string& path, std::ostream& out) const;

 private:
  struct ValueDesc {
    const char* tag;
    bool filled;
  };

  void clearFlags();
  // Gives the line's value to the first unfilled channel whose tag the line contains.
  int fillFromDataLine(const std::string& line, CTolmoInput& record);
  // Ends the block: adds the header seconds and sets every unfilled channel to NaN.
  int finishBlock(CTolmoInput& record, std::ostream* missing_log);
  // Counts a line that is neither a header nor a data line under its kind.
  void skipLine(const std::string& line, std::size_t start);

  std::array<ValueDesc, kInputChannels> value_desc;
  long lSec = 0;           // seconds of the block header most recently read
  bool bNewBlock = false;  // a block header has been read in the current file
  long line_number_ = 0;
  long headless_data_lines_ = 0;  // data lines read before the file's first header
  long first_headless_line_ = 0;
  FileTallies tallies_;
};

// The quiet NaN that stands for a missing channel (bits 0x7FF8000000000000).
double missingValue();

// The replay of tools/archive_replay.cc over this reader: the same records, the same lines.
bool replayArchiveFiles(const std::vector<std::string>& files, ArchiveOpener& opener,
                        RecordSender& sender, std::ostream& out);

}  // namespace reference
}  // namespace tolmo

#endif  // TOLMO_TESTS_TOOLS_ARCHIVE_READER_REFERENCE_H_
