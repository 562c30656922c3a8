// The engine's configuration values, read once at start from an XML settings file into the
// global g_Settings and handed to the modules as they are built. Reading never fails the
// engine: the first value that cannot be read prints one line on the given stream, and it and
// every value after it keep what they held before (the defaults on a fresh object).
#ifndef TOLMO_ENGINE_RUNTIME_SETTINGS_H_
#define TOLMO_ENGINE_RUNTIME_SETTINGS_H_

#include <boost/property_tree/ptree.hpp>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/runtime/channel_ranges.h"

class CSettings {
 public:
  // The largest settings file read, in bytes; the file the engine ships is about 500.
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
  // The deepest element nesting read; the settings themselves go four elements deep.
  static constexpr int kMaxElementDepth = 32;

  CSettings() = default;
  CSettings(const CSettings& other) = default;
  CSettings& operator=(const CSettings& other) = default;
  virtual ~CSettings() = default;

  // Reads the file at `path` and passes its bytes to initFromText. Only a regular file (a
  // symbolic link to one included) of at most kMaxFileBytes is read, and it is read once:
  // anything else prints one line "<reason>: <file>, line 0" on `out` and leaves every value
  // unchanged. A FIFO or device is refused before it is opened (one that replaces the file
  // between the check and the opening is opened without blocking, then refused), so it cannot
  // hold up the engine. No exception leaves it ("out of memory: <file>, line 0" and the like).
  // Always returns 1.
  int initFromFile(const std::string& path, std::ostream& out);

  // Reads the settings from `text`, the bytes of the settings file named `file_name` (which
  // names it in the messages). Elements nested deeper than kMaxElementDepth are refused before
  // the XML parser sees them; text that cannot be parsed prints "<message>: <file>, line <n>"
  // on `out` and leaves every value unchanged; a parsed tree goes to ParseSettings. No
  // exception leaves it. Always returns 1.
  int initFromText(std::string_view text, const std::string& file_name, std::ostream& out);

  // Looks the seven values up in field order, storing each as soon as it is read; the first
  // missing element ("Bad path: ...") or unreadable number ("Bad data: ...") ends the sequence
  // with one line on `out`, as does any other failure ("Bad settings: <what>"). Then, whatever
  // the sequence gave, the optional Recovery, LiveInterval and NoDataWarning values, each alike:
  // without its element it keeps its value silently; text that is not an unsigned decimal
  // number (a minus sign included) prints one "Bad data: ..." line (the latter two's naming
  // their element) and keeps it. Then the optional value ranges, each bound alike: a bound
  // that is not a finite number prints one "Bad data: ..." line naming its element and is kept;
  // a kind whose Min is not below its Max prints one line and keeps both.
  void ParseSettings(const boost::property_tree::ptree& tree, std::ostream& out);

  // StationPrefix followed by BlockNo as a signed decimal, e.g. "brk1".
  std::string getPrefix() const;

  std::string StationPrefix = "brk";
  unsigned int BlockNo = 1;
  unsigned int EmulationMode = 0;
  unsigned int VerifyMode = 0;
  unsigned int AddMode = 0;
  unsigned int SecondAngle = 0;
  unsigned int BaseFunc20 = 1;
  // Settings.Tolmo_T.Program.Recovery: 0 switches the crash recovery off (batch replays).
  unsigned int Recovery = 1;
  // Settings.Tolmo_T.Program.LiveInterval: the least wall-clock time, in seconds, between two
  // writes of the status files; 0 writes none.
  unsigned int LiveInterval = 60;
  // Settings.Tolmo_T.Program.NoDataWarning: seconds of wall clock without a record before the
  // engine warns that records stay away; 0 switches the warning off.
  unsigned int NoDataWarning = 300;
  // Settings.Tolmo_T.Program.ValueRanges.<kind>.Min and .Max, the kind named as in
  // tolmo::kChannelKindFacts ("Temperature", "Pressure"): the plausible range of the channels
  // of each kind. Each element is optional; the defaults are the table's.
  tolmo::ChannelRanges ValueRanges;

 private:
  // Reads the optional unsigned value at `path` into `value`, as ParseSettings says; the
  // "Bad data: ..." line ends with the path in brackets when `named`.
  static void ParseOptionalUnsigned(const boost::property_tree::ptree& tree, const char* path,
                                    unsigned int& value, bool named, std::ostream& out);
  void ParseValueRanges(const boost::property_tree::ptree& tree, std::ostream& out);
};

extern CSettings g_Settings;

namespace tolmo {

// How deep elements nest in XML text as Boost's property-tree reader parses it: it stops at
// the first zero byte, skips a UTF-8 byte order mark, and reads no elements inside comments,
// CDATA sections, declarations, processing instructions and attribute values. Counted without
// recursion; the count ends where the markup would stop the parser (errors inside character
// data and attribute values, such as a bad character reference, are not looked for, so it may
// go on beyond those) or at the first element deeper than `limit`.
struct XmlNesting {
  int depth = 0;           // the deepest element level reached (the root is 1), at most limit + 1
  std::size_t offset = 0;  // where the first element at that level begins (its '<')
};
XmlNesting xmlNesting(std::string_view text, int limit);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_SETTINGS_H_
