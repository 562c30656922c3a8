// Turns the lines of one archive file into input records. A block (a header line without ";"
// whose leading integer is the snapshot's seconds since the day start, and data lines
// "...tag...;value") becomes one CTolmoInput; channels the block does not fill are NaN. The
// reader keeps the header state between the blocks of a file; it never fails, it only stops.
#ifndef TOLMO_TOOLS_ARCHIVE_READER_H_
#define TOLMO_TOOLS_ARCHIVE_READER_H_

#include <array>
#include <istream>
#include <ostream>
#include <string>

#include "engine/runtime/tolmo_records.h"

namespace tolmo {

class ArchiveReader {
 public:
  ArchiveReader();

  // Reads the next block of `lines` into `record`: adds the block's seconds to
  // record.time.tv_sec and sets all 78 values. A block's header is read by the call that ends
  // the block before it. Returns the number of values set: 78, or 0 when no line was left. At
  // the end of the file prints "<tag> is NaN" to `log` for every channel the block lacks.
  int read_input_chunk(std::istream& lines, CTolmoInput& record, std::ostream& log);

  // Forgets a block header read before: no record spans two files.
  void startFile() { bNewBlock = false; }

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

  std::array<ValueDesc, kInputChannels> value_desc;
  long lSec = 0;           // seconds of the block header most recently read
  bool bNewBlock = false;  // a block header has been read in the current file
};

// The quiet NaN that stands for a missing channel (bits 0x7FF8000000000000).
double missingValue();

}  // namespace tolmo

#endif  // TOLMO_TOOLS_ARCHIVE_READER_H_
