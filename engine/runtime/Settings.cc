#include "engine/runtime/Settings.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/optional.hpp>
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cmath>
#include <istream>
#include <new>
#include <sstream>
#include <streambuf>

namespace pt = boost::property_tree;

CSettings g_Settings;

namespace {

// Reasons for a settings file that is not read, in the style of the XML parser's messages.
const char kCannotOpen[] = "cannot open file";
const char kNotRegular[] = "not a regular file";
const char kTooLarge[] = "file larger than 1048576 bytes";
const char kReadError[] = "read error";
static_assert(CSettings::kMaxFileBytes == 1048576, "kTooLarge names the limit");

const char kRecoveryPath[] = "Settings.Tolmo_T.Program.Recovery";
const char kLiveIntervalPath[] = "Settings.Tolmo_T.Program.LiveInterval";
const char kNoDataWarningPath[] = "Settings.Tolmo_T.Program.NoDataWarning";
const char kValueRangesPath[] = "Settings.Tolmo_T.Program.ValueRanges";

// Element texts are kept untrimmed; the stream conversion skips white space around a number
// and rejects anything else after it.
unsigned int readUnsigned(const pt::ptree& tree, const char* path) {
  return tree.get_child(path).get_value<unsigned int>();
}

// The stream conversion the other values get (white space around the number allowed, nothing
// else), except that it refuses a minus sign, which the stream would take and wrap round ("-1"
// as 4294967295).
struct UnsignedWithoutSign {
  using internal_type = std::string;
  using external_type = unsigned int;
  boost::optional<unsigned int> get_value(const std::string& text) const {
    std::istringstream stream(text);
    unsigned int value = 0;
    stream >> value;
    if (!stream.eof()) stream >> std::ws;
    const bool read = !stream.fail() && stream.get() == std::char_traits<char>::eof();
    return boost::make_optional(read && text.find('-') == std::string::npos, value);
  }
};

// The stream conversion for a bound of a value range (white space around the number allowed,
// nothing else), refusing what is not finite: an overflow such as "1e999" already fails the
// stream.
struct FiniteNumber {
  using internal_type = std::string;
  using external_type = double;
  boost::optional<double> get_value(const std::string& text) const {
    std::istringstream stream(text);
    double value = 0;
    stream >> value;
    if (!stream.eof()) stream >> std::ws;
    const bool read = !stream.fail() && stream.get() == std::char_traits<char>::eof();
    return boost::make_optional(read && std::isfinite(value), value);
  }
};

// Reads the bound `name` of the range element at `path` into `bound` when its element is
// there; when it is not a finite number, prints one "Bad data: " line naming the element and
// leaves `bound` as it was.
void readBound(const pt::ptree& range, const char* name, const std::string& path, double& bound,
               std::ostream& out) {
  const boost::optional<const pt::ptree&> element = range.get_child_optional(name);
  if (!element) return;
  try {
    bound = element->get_value<double>(FiniteNumber());
  } catch (const pt::ptree_bad_data& e) {
    out << "Bad data: " << e.what() << " (" << path << "." << name << ")" << std::endl;
  }
}

// An exception's text on one line.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Prints the line for an exception thrown while reading the settings file, in the parser's
// style "<message>: <file>, line 0". Called from within a catch block.
void printCurrentException(std::ostream& out, const std::string& file_name) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    out << "out of memory";
  } catch (const std::exception& e) {
    out << oneLine(e.what());
  } catch (...) {
    out << "unknown error";
  }
  out << ": " << file_name << ", line 0" << std::endl;
}

// Closes a file descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

const char* checkFileType(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return kNotRegular;
  if (status.st_size > static_cast<off_t>(CSettings::kMaxFileBytes)) return kTooLarge;
  return nullptr;
}

// Reads the whole regular file at `path` into `bytes`; returns the reason when it is not read.
// The type is checked before opening, so that a FIFO or device is never opened, and again on
// the opened file, which may have been replaced in between; the bytes are read once, at most
// one more than the limit, so a file growing meanwhile is caught too.
const char* readSettingsFile(const std::string& path, std::string& bytes) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return kCannotOpen;
  if (const char* reason = checkFileType(status)) return reason;
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return kCannotOpen;
  if (fstat(file.get(), &status) != 0) return kReadError;
  if (const char* reason = checkFileType(status)) return reason;

  bytes.resize(CSettings::kMaxFileBytes + 1);
  std::size_t length = 0;
  while (length < bytes.size()) {
    const ssize_t count = read(file.get(), &bytes[length], bytes.size() - length);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return kReadError;
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  if (length > CSettings::kMaxFileBytes) return kTooLarge;
  bytes.resize(length);
  return nullptr;
}

// An input stream buffer over bytes held elsewhere, so the parser reads them without a copy.
class ViewBuffer : public std::streambuf {
 public:
  explicit ViewBuffer(std::string_view bytes) {
    char* begin = const_cast<char*>(bytes.data());
    setg(begin, begin, begin + bytes.size());
  }
};

long lineOf(std::string_view text, std::size_t offset) {
  return static_cast<long>(std::count(text.begin(), text.begin() + offset, '\n')) + 1;
}

}  // namespace

int CSettings::initFromFile(const std::string& path, std::ostream& out) {
  try {
    std::string bytes;
    if (const char* reason = readSettingsFile(path, bytes)) {
      out << reason << ": " << path << ", line 0" << std::endl;
      return 1;
    }
    return initFromText(bytes, path, out);
  } catch (...) {
    printCurrentException(out, path);
  }
  return 1;
}

int CSettings::initFromText(std::string_view text, const std::string& file_name,
                            std::ostream& out) {
  try {
    if (text.size() > kMaxFileBytes) {
      out << kTooLarge << ": " << file_name << ", line 0" << std::endl;
      return 1;
    }
    // The parser recurses once per element level: deep nesting would overflow the stack.
    const tolmo::XmlNesting nesting = tolmo::xmlNesting(text, kMaxElementDepth);
    if (nesting.depth > kMaxElementDepth) {
      out << "elements nested deeper than " << kMaxElementDepth << " levels: " << file_name
          << ", line " << lineOf(text, nesting.offset) << std::endl;
      return 1;
    }
    pt::ptree tree;
    try {
      ViewBuffer buffer(text);
      std::istream in(&buffer);
      pt::read_xml(in, tree);
    } catch (const pt::xml_parser_error& e) {
      out << e.message() << ": " << file_name << ", line " << e.line() << std::endl;
      return 1;
    }
    ParseSettings(tree, out);
  } catch (...) {
    printCurrentException(out, file_name);
  }
  return 1;
}

void CSettings::ParseSettings(const pt::ptree& tree, std::ostream& out) {
  try {
    StationPrefix = tree.get_child("Settings.Common.StationPrefix").get_value<std::string>();
    BlockNo = readUnsigned(tree, "Settings.Common.BlockNo");
    EmulationMode = readUnsigned(tree, "Settings.Common.EmulationMode");
    VerifyMode = readUnsigned(tree, "Settings.Common.VerifyMode");
    AddMode = readUnsigned(tree, "Settings.Common.AddMode");
    SecondAngle = readUnsigned(tree, "Settings.Tolmo_T.Program.SecondAngle");
    BaseFunc20 = readUnsigned(tree, "Settings.Tolmo_T.Program.BaseFunc20");
  } catch (const pt::ptree_bad_path& e) {
    out << "Bad path: " << e.what() << std::endl;
  } catch (const pt::ptree_bad_data& e) {
    out << "Bad data: " << e.what() << std::endl;
  } catch (const std::exception& e) {
    out << "Bad settings: " << oneLine(e.what()) << std::endl;
  } catch (...) {
    out << "Bad settings: unknown error" << std::endl;
  }
  ParseOptionalUnsigned(tree, kRecoveryPath, Recovery, false, out);
  ParseOptionalUnsigned(tree, kLiveIntervalPath, LiveInterval, true, out);
  ParseOptionalUnsigned(tree, kNoDataWarningPath, NoDataWarning, true, out);
  ParseValueRanges(tree, out);
}

void CSettings::ParseOptionalUnsigned(const pt::ptree& tree, const char* path, unsigned int& value,
                                      bool named, std::ostream& out) {
  try {
    const boost::optional<const pt::ptree&> element = tree.get_child_optional(path);
    if (element) value = element->get_value<unsigned int>(UnsignedWithoutSign());
  } catch (const pt::ptree_bad_data& e) {
    out << "Bad data: " << e.what() << (named ? std::string(" (") + path + ")" : "") << std::endl;
  } catch (const std::exception& e) {
    out << "Bad settings: " << oneLine(e.what()) << std::endl;
  } catch (...) {
    out << "Bad settings: unknown error" << std::endl;
  }
}

void CSettings::ParseValueRanges(const pt::ptree& tree, std::ostream& out) {
  try {
    for (const tolmo::ChannelKindFacts& facts : tolmo::kChannelKindFacts) {
      const std::string path = std::string(kValueRangesPath) + "." + facts.name;
      const boost::optional<const pt::ptree&> element = tree.get_child_optional(path);
      if (!element) continue;
      const tolmo::ValueRange held = ValueRanges.of(facts.kind);
      tolmo::ValueRange range = held;
      readBound(*element, "Min", path, range.min, out);
      readBound(*element, "Max", path, range.max, out);
      if (range.min < range.max) {
        ValueRanges.set(facts.kind, range);
      } else {
        out << "Bad data: Min " << range.min << " is not below Max " << range.max << " (" << path
            << "), the range stays " << held.min << " to " << held.max << std::endl;
      }
    }
  } catch (const std::exception& e) {
    out << "Bad settings: " << oneLine(e.what()) << std::endl;
  } catch (...) {
    out << "Bad settings: unknown error" << std::endl;
  }
}

std::string CSettings::getPrefix() const {
  // BlockNo is written as a signed int, so a value above INT_MAX comes out negative.
  return StationPrefix + std::to_string(static_cast<int>(BlockNo));
}

namespace tolmo {
namespace {

// The parser's character classes.
bool isXmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isNameChar(unsigned char c) {
  return c != 0 && !isXmlSpace(c) && c != '/' && c != '>' && c != '?';
}
bool isAttributeNameChar(unsigned char c) {
  return isNameChar(c) && c != '<' && c != '=' && c != '!';
}

// Walks the text the way the parser does, one markup item at a time.
class NestingScan {
 public:
  NestingScan(std::string_view text, int limit) : text_(text), limit_(limit) {}

  XmlNesting run() {
    // A UTF-8 byte order mark.
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) i_ = 3;
    while (nextMarkup() && markup()) {
    }
    return result_;
  }

 private:
  // The byte at `i`, 0 past the end (the parser reads up to a terminating zero).
  unsigned char at(std::size_t i) const {
    return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0;
  }

  void skipSpace() {
    while (isXmlSpace(at(i_))) ++i_;
  }

  // Moves past the next `end`; false when the text ends first.
  bool skipPast(std::string_view end) {
    for (; at(i_) != 0; ++i_) {
      if (text_.compare(i_, end.size(), end) == 0) {
        i_ += end.size();
        return true;
      }
    }
    return false;
  }

  // Moves to the next '<': between top-level items only white space is allowed, inside an
  // element character data up to the next '<'.
  bool nextMarkup() {
    if (depth_ == 0) {
      skipSpace();
    } else {
      while (at(i_) != '<' && at(i_) != 0) ++i_;
    }
    return at(i_) == '<';
  }

  // Reads the markup item at the '<' at i_; false where the parser stops.
  bool markup() {
    const std::size_t start = i_++;
    switch (at(i_)) {
      case '/':
        if (depth_ > 0) return endTag();
        return false;  // no element name
      case '?':        // XML declaration or processing instruction
        ++i_;
        return skipPast("?>");
      case '!':
        if (at(i_ + 1) == '-' && at(i_ + 2) == '-') {
          i_ += 3;
          return skipPast("-->");
        }
        if (text_.compare(i_, 8, "![CDATA[") == 0) {
          i_ += 8;
          return skipPast("]]>");
        }
        if (text_.compare(i_, 8, "!DOCTYPE") == 0 && isXmlSpace(at(i_ + 8))) {
          i_ += 9;
          return doctype();
        }
        ++i_;  // anything else after "<!" is skipped up to the next '>'
        return skipPast(">");
      default:
        return element(start);
    }
  }

  bool endTag() {
    ++i_;
    while (isNameChar(at(i_))) ++i_;
    skipSpace();
    if (at(i_) != '>') return false;
    ++i_;
    --depth_;
    return true;
  }

  // Up to the next '>' outside square brackets, which nest.
  bool doctype() {
    while (at(i_) != '>') {
      if (at(i_) == 0) return false;
      if (at(i_) != '[') {
        ++i_;
        continue;
      }
      ++i_;
      for (int brackets = 1; brackets > 0; ++i_) {
        if (at(i_) == 0) return false;
        if (at(i_) == '[') ++brackets;
        if (at(i_) == ']') --brackets;
      }
    }
    ++i_;
    return true;
  }

  bool element(std::size_t start) {
    const std::size_t name = i_;
    while (isNameChar(at(i_))) ++i_;
    if (i_ == name) return false;
    ++depth_;
    if (depth_ > result_.depth) {
      result_.depth = depth_;
      result_.offset = start;
    }
    if (depth_ > limit_) return false;
    skipSpace();
    while (isAttributeNameChar(at(i_))) {
      while (isAttributeNameChar(at(i_))) ++i_;
      skipSpace();
      if (at(i_) != '=') return false;
      ++i_;
      skipSpace();
      const unsigned char quote = at(i_);
      if (quote != '"' && quote != '\'') return false;
      ++i_;
      while (at(i_) != quote && at(i_) != 0) ++i_;
      if (at(i_) == 0) return false;
      ++i_;
      skipSpace();
    }
    if (at(i_) == '>') {
      ++i_;
      return true;
    }
    if (at(i_) == '/' && at(i_ + 1) == '>') {
      i_ += 2;
      --depth_;
      return true;
    }
    return false;
  }

  std::string_view text_;
  int limit_;
  std::size_t i_ = 0;
  int depth_ = 0;
  XmlNesting result_;
};

}  // namespace

XmlNesting xmlNesting(std::string_view text, int limit) { return NestingScan(text, limit).run(); }

}  // namespace tolmo
