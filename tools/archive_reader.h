// Turns the lines of one archive file into input records. A block (a header line, the
// snapshot's seconds since the day start, and data lines "...tag...;value") becomes one
// CTolmoInput; channels the block does not fill are NaN. The reader keeps the header state
// between the blocks of a file; it never fails, it only stops.
//
// How each line is taken (blanks are spaces and tabs):
// - A line holding ";" is a data line. It fills the first channel, in table order, not yet
//   filled in the block whose tag occurs anywhere in the line; a line with no such tag fills
//   nothing. Its value is the field after the first ";", up to the next ";" or the end of the
//   line (so "TAG;15.703;GOOD" gives 15.703): it is a number when strtod reads at least one
//   character of it and nothing but blanks and CR follow within the field (so "inf",
//   "nan(...)", hexadecimal numbers and "1e999", which gives inf, are numbers, read exactly as
//   strtod reads them); anything else ("", "--5", "1.5abc", "5 MPa") is sent as the quiet NaN,
//   like a channel without a line.
// - A line without ";" is a header when, after blanks and CR (and a UTF-8 byte order mark at
//   the start of the file's first line), it holds a run of decimal digits worth 0 to 86399,
//   followed by the end of the line (blanks and CR allowed before it) or by a blank and any
//   text: "36000", "36000 10:00:00". Signs, points and digits followed directly by another
//   character ("36000abc") make no header.
// - Every other line is skipped and counted: empty (nothing, or only blanks, CR and NUL bytes),
//   a tag without ";" (a line holding a channel's tag but no ";"), a bad header (anything
//   else), or too long (more than kMaxArchiveLineLength bytes before its LF: such a line is
//   never held whole in memory). A skipped line neither starts nor ends a block.
// - Data lines of a file that has no header at all give no record; they are counted as skipped
//   too. Data lines before the first header of a file join the first block.
// Lines end at LF; a CR before it stays in the line, NUL bytes are ordinary bytes, and a last
// line without LF is a line.
//
// How it is read fast: the file comes in pieces of up to 256 KiB, and the lines are cut out of
// them in place. A data line that starts with a tag and ";" finds its channel in a hash table
// of the tags; every other data line takes the rule above literally, tag by tag. Plain decimal
// values ("-12.5") are read with std::from_chars, every other spelling with strtod.
#ifndef TOLMO_TOOLS_ARCHIVE_READER_H_
#define TOLMO_TOOLS_ARCHIVE_READER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/tolmo_records.h"

namespace tolmo {

// The longest line an archive file may hold, in bytes before its LF; a longer one is skipped.
constexpr std::size_t kMaxArchiveLineLength = std::size_t{1} << 16;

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
  // last block lacks. The reader reads ahead of the block it returns: a file's stream is read
  // by one reader from its start, and startFile() (or another stream) drops what was read ahead.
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
  // two kinds are "data without a header" and "too long".
  void reportFile(const std::string& path, std::ostream& out) const;

 private:
  struct ValueDesc {
    const char* tag;
    bool filled;
  };

  // One tag in the hash table: its twelve characters as two numbers, and its channel (the
  // first of the table with that tag), -1 for an empty slot.
  struct TagSlot {
    std::uint64_t head = 0;
    std::uint32_t tail = 0;
    int channel = -1;
  };
  static constexpr std::size_t kTagLength = 12;
  static constexpr std::size_t kTagSlots = 256;  // a power of two, over three times the tags

  void clearFlags();
  // The channel of the tag spelled by the kTagLength characters at `text`, or -1.
  int tagChannel(const char* text) const;
  // The channel whose tag and ';' start the line, or -1 (always -1 without the tag table).
  // Tries the channel after the one the line before started with first: the sample archive
  // and the recorded ones list the channels in table order.
  int leadingTagChannel(std::string_view line);
  // The first unfilled channel, in table order, whose tag the line contains, or -1.
  int firstUnfilledChannelIn(std::string_view line) const;
  // Gives the value after the line's first ';' (at `separator`) to the first unfilled channel
  // whose tag the line contains; `leading` is leadingTagChannel(line).
  int fillFromDataLine(std::string_view line, std::size_t separator, int leading,
                       CTolmoInput& record);
  // Ends the block: adds the header seconds and sets every unfilled channel to NaN.
  int finishBlock(CTolmoInput& record, std::ostream* missing_log);
  // Counts a line that is neither a header nor a data line under its kind.
  void skipLine(std::string_view line, std::size_t start);
  // The next line of `lines`, without its LF and followed in the buffer by a NUL byte; false
  // when the stream has no further line. A line longer than kMaxArchiveLineLength sets
  // `too_long` and is not given: only its end is sought, a piece at a time.
  bool nextLine(std::istream& lines, std::string_view& line, bool& too_long);
  // Moves the unread bytes to the front of the buffer and appends what the stream gives next;
  // false at the end of the stream or after a read error (the stream then turns bad).
  bool receive(std::istream& lines);

  std::array<ValueDesc, kInputChannels> value_desc;
  std::array<TagSlot, kTagSlots> tag_slots_;
  std::array<TagSlot, kInputChannels> channel_tags_;  // by channel, with the tag's first channel
  int guess_ = 0;                                     // the channel leadingTagChannel() tries first
  bool tags_indexed_ = false;    // every tag has kTagLength characters and no ';'
  bool plain_decimals_ = false;  // std::from_chars reads plain decimals as strtod does
  // The bytes read ahead: lines taken up to next_, searched for LF up to scanned_, received up
  // to received_.
  std::vector<char> buffer_;
  std::size_t next_ = 0;
  std::size_t scanned_ = 0;
  std::size_t received_ = 0;
  std::size_t dropped_ = 0;  // bytes of a too long line passed over before next_
  const std::streambuf* source_ = nullptr;  // the stream buffer the bytes came from
  long lSec = 0;                            // seconds of the block header most recently read
  bool bNewBlock = false;                   // a block header has been read in the current file
  long line_number_ = 0;
  long headless_data_lines_ = 0;  // data lines read before the file's first header
  long first_headless_line_ = 0;
  FileTallies tallies_;
};

// The quiet NaN that stands for a missing channel (bits 0x7FF8000000000000).
double missingValue();

}  // namespace tolmo

#endif  // TOLMO_TOOLS_ARCHIVE_READER_H_
