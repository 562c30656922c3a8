/*
 * Checks how CSettings fills itself from a settings document: the defaults of a new object, then
 * reading into that same object through initFromFile, initFromText or ParseSettings. Seven values
 * are read in a fixed sequence that the first unreadable value ends, while Recovery,
 * NoDataWarning, LiveInterval and the value ranges are read afterwards whatever the sequence gave.
 * Every problem is reported as printed lines, and each test compares those lines exactly along
 * with the stored values. The SettingsFileTest fixture moves each test into a fresh temporary
 * directory, so a bare "settings.xml" always names a file the test itself made. xmlNesting and
 * getPrefix are checked on their own.
 */
#include "engine/runtime/Settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/property_tree/ptree.hpp>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

namespace tolmo {

namespace {

using Values = std::tuple<std::string, unsigned, unsigned, unsigned, unsigned, unsigned, unsigned>;

// StationPrefix, BlockNo, EmulationMode, VerifyMode, AddMode, SecondAngle, BaseFunc20.
Values valuesOf(const CSettings& s) {
  // The tuple follows the reading order of the sequence; Recovery and the optional values are left
  // out, so each test checks them separately.
  return {s.StationPrefix, s.BlockNo,     s.EmulationMode, s.VerifyMode,
          s.AddMode,       s.SecondAngle, s.BaseFunc20};
}

// The values a default-constructed CSettings holds, as SettingsDefaults checks; every value that
// is not read is expected to equal the matching entry here.
const Values kDefaults{"brk", 1, 0, 0, 0, 0, 1};

// A settings document with every value set away from its default; `program_extra` goes into
// the Program element after the two values.
std::string settingsXml(const std::string& prefix = "kln", const std::string& block_no = "3",
                        const std::string& add_mode = "<AddMode>2</AddMode>",
                        const std::string& base_func20 = "0",
                        const std::string& program_extra = "") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Settings>\n  <Common>\n";
  xml += "    <StationPrefix>" + prefix + "</StationPrefix>\n";
  xml += "    <BlockNo>" + block_no + "</BlockNo>\n";
  xml += "    <EmulationMode>1</EmulationMode>\n    <VerifyMode>1</VerifyMode>\n";
  xml += "    " + add_mode + "\n";
  xml += "  </Common>\n  <Tolmo_T>\n    <Program>\n";
  // BaseFunc20 comes before SecondAngle here, the reverse of the reading order, so the sequence is
  // read by path and not by document order.
  xml += "      <BaseFunc20>" + base_func20 + "</BaseFunc20>\n";
  xml += "      <SecondAngle>1</SecondAngle>\n" + program_extra + "    </Program>\n  </Tolmo_T>\n";
  // The unknown element at the top level must not produce a line, as the silent full-file cases
  // show.
  return xml + "  <Other>ignored</Other>\n</Settings>\n";
}

// Every printed message ends in exactly one '\n', so this counts the messages.
int lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

bool startsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than `prefix` compares unequal, so an empty output never starts with a
  // non-empty prefix.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Runs each test in a fresh empty working directory, as the engine reads "settings.xml" from
// its working directory.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The old directory is saved so TearDown can return to it; a failed ASSERT here stops the test
    // before it touches any file.
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    char pattern[] = "/tmp/settings_test_XXXXXX";
    // mkdtemp replaces the Xs in `pattern` in place, so `pattern` holds the real name afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }

  void TearDown() override {
    // rmdir only removes an empty directory, so settings.xml must go first; anything else a test
    // leaves behind keeps the directory, and rmdir's result is not checked.
    std::remove("settings.xml");
    EXPECT_EQ(chdir(old_cwd_), 0);
    rmdir(dir_.c_str());
  }

  static void writeSettings(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the engine opens the file; binary mode writes them unchanged.
    std::ofstream("settings.xml", std::ios::binary) << text;
  }

  // Reads "settings.xml" into settings_ and returns what was printed.
  std::string readSettings() {
    std::ostringstream out;
    // Every fixture case expects 1, even for a missing or unparsable file: failures show only in
    // the printed lines and in the values that keep their defaults.
    EXPECT_EQ(settings_.initFromFile("settings.xml", out), 1);
    return out.str();
  }

  // Protected so loops can reset it with `settings_ = CSettings()` between cases, because the
  // fixture object lives for the whole test.
  CSettings settings_;

 private:
  char old_cwd_[PATH_MAX];
  std::string dir_;
};

TEST(SettingsDefaults, MatchTheSettingsTable) {
  CSettings settings;
  EXPECT_EQ(valuesOf(settings), kDefaults);
  // "brk1" is the default StationPrefix "brk" followed by the default BlockNo 1.
  EXPECT_EQ(settings.getPrefix(), "brk1");
}

TEST_F(SettingsFileTest, MissingFileKeepsDefaultsAndNamesTheFile) {
  EXPECT_EQ(readSettings(), "cannot open file: settings.xml, line 0\n");
  EXPECT_EQ(valuesOf(settings_), kDefaults);
}

TEST_F(SettingsFileTest, MalformedXmlNamesTheLineOfTheError) {
  writeSettings(
      "<Settings>\n"
      "  <Common>\n"
      "    <>2</>\n"
      "  </Common>\n"
      "</Settings>\n");
  const std::string out = readSettings();
  EXPECT_EQ(lineCount(out), 1) << out;
  EXPECT_NE(out.find(": settings.xml, line 3\n"), std::string::npos) << out;
  EXPECT_EQ(valuesOf(settings_), kDefaults);
}

TEST_F(SettingsFileTest, FullFileSetsAllSevenValuesSilently) {
  writeSettings(settingsXml());
  EXPECT_EQ(readSettings(), "");
  EXPECT_EQ(valuesOf(settings_), Values("kln", 3, 1, 1, 2, 1, 0));
  EXPECT_EQ(settings_.getPrefix(), "kln3");
}

TEST_F(SettingsFileTest, TextIsKeptUntrimmedAndNumbersMayCarrySpaces) {
  // `" 7\n "` adds a line to the document and converts to 7, because the number conversion accepts
  // blanks around the digits while StationPrefix keeps its own spaces.
  writeSettings(settingsXml("  kln ", " 7\n "));
  EXPECT_EQ(readSettings(), "");
  EXPECT_EQ(settings_.StationPrefix, "  kln ");
  EXPECT_EQ(settings_.BlockNo, 7u);
  EXPECT_EQ(settings_.getPrefix(), "  kln 7");
}

// The first value that cannot be read ends the sequence: values before it are stored, it and
// all after it keep their defaults, and one line tells why.
struct PartialFileCase {
  const char* name;
  std::string xml;
  Values expected;
  const char* message_start;
  // An empty string is found at position 0 of any output, so with "" only `message_start` is
  // really checked.
  const char* named_in_message;
};

TEST_F(SettingsFileTest, FirstUnreadableValueEndsTheSequence) {
  // Worked through the sequence: without AddMode, the four values before it are stored and
  // AddMode, SecondAngle and BaseFunc20 keep 0, 0 and 1. "2x" stops at BlockNo, so only
  // StationPrefix is stored. An empty BaseFunc20 stops at the last value. A different root fails
  // at the first path, so everything stays default.
  const PartialFileCase cases[] = {
      {"file without AddMode", settingsXml("kln", "3", ""), Values("kln", 3, 1, 1, 0, 0, 1),
       "Bad path: ", "AddMode"},
      {"BlockNo 2x", settingsXml("kln", "2x"), Values("kln", 1, 0, 0, 0, 0, 1),
       "Bad data: conversion of data to type \"", ""},
      {"empty BaseFunc20", settingsXml("kln", "3", "<AddMode>2</AddMode>", ""),
       Values("kln", 3, 1, 1, 2, 1, 1), "Bad data: conversion of data to type \"", ""},
      {"other root element", "<Config><Common><BlockNo>2</BlockNo></Common></Config>", kDefaults,
       "Bad path: ", "StationPrefix"},
  };
  for (const PartialFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, values stored by one case would leak into the next case's expectations.
    settings_ = CSettings();
    writeSettings(c.xml);
    const std::string out = readSettings();
    EXPECT_EQ(valuesOf(settings_), c.expected);
    EXPECT_TRUE(startsWith(out, c.message_start)) << out;
    EXPECT_NE(out.find(c.named_in_message), std::string::npos) << out;
    EXPECT_EQ(lineCount(out), 1) << out;
  }
}

// What "settings.xml" is in the working directory.
enum class FileKind {
  kRegular,        // a file holding `bytes`
  kMissing,        // nothing
  kDirectory,      // an empty folder
  // A read of this pipe would block forever; the expected kNotRegular shows the engine refuses it
  // instead.
  kFifo,           // a named pipe nobody writes to
  // /dev/zero is a character device that never ends; reached through a link it must still be
  // refused as not regular.
  kLinkToZero,     // a symbolic link to /dev/zero
  kLinkToRegular,  // a symbolic link to a file holding `bytes`
};

struct FileCase {
  const char* name;
  FileKind kind;
  std::string bytes;
  Values expected;
  unsigned recovery;
  // The whole output is compared, so both the number and the order of the lines matter.
  std::string printed;  // every line printed, exactly
};

// `levels` elements, each opening on a line of its own, nested in one another.
std::string nested(int levels) {
  // The i-th opening tag is on the i-th line of the result, and all the closing tags share the
  // last line; that is how the depth error's line number can be predicted.
  std::string xml;
  for (int i = 0; i < levels; ++i) xml += "<d>\n";
  for (int i = 0; i < levels; ++i) xml += "</d>";
  return xml + "\n";
}

// The document followed by a comment that brings it to `size` bytes.
std::string paddedTo(const std::string& xml, std::size_t size) {
  // The 8 is the four bytes of "<!--" plus the four of "-->\n". For example, `size` 1048576 gives
  // exactly 1 MiB, so `size` must be at least xml.size() + 8.
  return xml + "<!--" + std::string(size - xml.size() - 8, 'x') + "-->\n";
}

std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// kFullFile is what settingsXml() with its defaults yields. Without AddMode, the values before it
// are read and AddMode, SecondAngle and BaseFunc20 stay 0, 0 and 1.
const Values kFullFile("kln", 3, 1, 1, 2, 1, 0);
const Values kFullFileWithoutAddMode("kln", 3, 1, 1, 0, 0, 1);
// The unsigned values are named "j" in these conversion messages, and the bounds of the value
// ranges "d", as the range tests show.
const char kBadUnsigned[] = "Bad data: conversion of data to type \"j\" failed\n";
const char kNotRegular[] = "not a regular file: settings.xml, line 0\n";
// 1048576 bytes is 1 MiB; a file of that size is still read and one byte more is refused.
const char kTooLarge[] = "file larger than 1048576 bytes: settings.xml, line 0\n";

// A failed ASSERT in this helper only returns from the helper, so the case still runs and then
// fails its own expectations.
void makeSettingsFile(FileKind kind, const std::string& bytes) {
  switch (kind) {
    case FileKind::kRegular:
      std::ofstream("settings.xml", std::ios::binary) << bytes;
      break;
    case FileKind::kMissing:
      break;
    case FileKind::kDirectory:
      ASSERT_EQ(mkdir("settings.xml", 0755), 0);
      break;
    case FileKind::kFifo:
      ASSERT_EQ(mkfifo("settings.xml", 0644), 0);
      break;
    case FileKind::kLinkToZero:
      ASSERT_EQ(symlink("/dev/zero", "settings.xml"), 0);
      break;
    case FileKind::kLinkToRegular:
      std::ofstream("target.xml", std::ios::binary) << bytes;
      // The link target is relative, so it resolves to target.xml in the same temporary directory.
      ASSERT_EQ(symlink("target.xml", "settings.xml"), 0);
      break;
  }
}

// Whatever settings.xml is, the engine gets values and at most a line or two saying why some
// are the defaults; only a regular file of at most 1 MiB, nested at most 32 elements deep, is
// parsed. Line 14 of settingsXml() is the first after SecondAngle, inside Program (level 3).
TEST_F(SettingsFileTest, EveryKindOfFileGivesValuesAndItsLines) {
  // 200000 levels take 1.4 MB and are refused for their size; 100000 take 700 kB.
  const std::string deep_100000 = repeated("<a>", 100000) + repeated("</a>", 100000);
  const std::string deep_200000 = repeated("<a>", 200000) + repeated("</a>", 200000);
  // A hundred tags inside a comment and a hundred inside CDATA must not count as nesting, so this
  // document reads like the full file.
  const std::string in_comment_and_cdata =
      "<!-- " + repeated("<a>", 100) + " --><![CDATA[" + repeated("<b>", 100) + "]]>\n";
  // The UTF-16 little-endian byte order mark, followed by each character of the text with a zero
  // byte after it.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("<Settings/>")) utf16 += std::string{c, '\0'};
  // Some outcomes worked through: Recovery stays 1 when it is absent or cannot be read, and "-1"
  // is refused because Recovery is unsigned. A Recovery placed in Common is ignored. With a
  // partial sequence, Recovery is still read, and its conversion line comes after the sequence's
  // line.
  const FileCase cases[] = {
      {"full file", FileKind::kRegular, settingsXml(), kFullFile, 1, ""},
      {"missing", FileKind::kMissing, "", kDefaults, 1, "cannot open file: settings.xml, line 0\n"},
      {"directory", FileKind::kDirectory, "", kDefaults, 1, kNotRegular},
      {"FIFO", FileKind::kFifo, "", kDefaults, 1, kNotRegular},
      {"link to /dev/zero", FileKind::kLinkToZero, "", kDefaults, 1, kNotRegular},
      {"link to a good file", FileKind::kLinkToRegular, settingsXml(), kFullFile, 1, ""},
      {"link to a file over 1 MiB", FileKind::kLinkToRegular, paddedTo(settingsXml(), 1048577),
       kDefaults, 1, kTooLarge},
      {"exactly 1 MiB", FileKind::kRegular, paddedTo(settingsXml(), 1048576), kFullFile, 1, ""},
      {"1 MiB and one byte", FileKind::kRegular, paddedTo(settingsXml(), 1048577), kDefaults, 1,
       kTooLarge},
      {"empty", FileKind::kRegular, "", kDefaults, 1,
       "Bad path: No such node (Settings.Common.StationPrefix)\n"},
      {"100000 nested elements", FileKind::kRegular, deep_100000, kDefaults, 1,
       "elements nested deeper than 32 levels: settings.xml, line 1\n"},
      {"200000 nested elements", FileKind::kRegular, deep_200000, kDefaults, 1, kTooLarge},
      {"33 levels, the 33rd on line 43", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", nested(30)), kDefaults, 1,
       "elements nested deeper than 32 levels: settings.xml, line 43\n"},
      {"32 levels", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", nested(29)), kFullFile, 1, ""},
      {"markup in a comment and CDATA is no nesting", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", in_comment_and_cdata), kFullFile, 1,
       ""},
      {"UTF-8 byte order mark", FileKind::kRegular, "\xEF\xBB\xBF" + settingsXml(), kFullFile, 1,
       ""},
      {"UTF-16 with byte order mark", FileKind::kRegular, utf16, kDefaults, 1,
       "expected <: settings.xml, line 1\n"},
      {"prefix in a single-byte code page kept as bytes", FileKind::kRegular,
       settingsXml("\xE1\xF0\xEA"), Values("\xE1\xF0\xEA", 3, 1, 1, 2, 1, 0), 1, ""},
      {"partial: without AddMode", FileKind::kRegular, settingsXml("kln", "3", ""),
       kFullFileWithoutAddMode, 1, "Bad path: No such node (Settings.Common.AddMode)\n"},
      {"Recovery absent", FileKind::kRegular, settingsXml(), kFullFile, 1, ""},
      {"Recovery 0", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", "<Recovery>0</Recovery>"), kFullFile, 0,
       ""},
      {"Recovery 1", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", "<Recovery>1</Recovery>"), kFullFile, 1,
       ""},
      {"Recovery 2 between spaces", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", "<Recovery> 2\n</Recovery>"), kFullFile,
       2, ""},
      {"Recovery x", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", "<Recovery>x</Recovery>"), kFullFile, 1,
       kBadUnsigned},
      {"Recovery -1", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", "<Recovery>-1</Recovery>"), kFullFile,
       1, kBadUnsigned},
      {"Recovery empty", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", "<Recovery/>"), kFullFile, 1,
       kBadUnsigned},
      {"Recovery 0 outside Program", FileKind::kRegular,
       settingsXml("kln", "3", "<AddMode>2</AddMode><Recovery>0</Recovery>"), kFullFile, 1, ""},
      {"Recovery 0 after a partial sequence", FileKind::kRegular,
       settingsXml("kln", "3", "", "0", "<Recovery>0</Recovery>"), kFullFileWithoutAddMode, 0,
       "Bad path: No such node (Settings.Common.AddMode)\n"},
      {"Recovery x after a partial sequence", FileKind::kRegular,
       settingsXml("kln", "3", "", "0", "<Recovery>x</Recovery>"), kFullFileWithoutAddMode, 1,
       std::string("Bad path: No such node (Settings.Common.AddMode)\n") + kBadUnsigned},
  };
  // A read that blocks, on the FIFO, would hang the test: the alarm ends the program instead.
  alarm(120);
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = CSettings();
    makeSettingsFile(c.kind, c.bytes);
    EXPECT_EQ(readSettings(), c.printed) << c.name;
    EXPECT_EQ(valuesOf(settings_), c.expected) << c.name;
    EXPECT_EQ(settings_.Recovery, c.recovery) << c.name;
    // The next case's mkdir, mkfifo or symlink would fail on an existing name, so both names are
    // removed after every case.
    std::remove("settings.xml");
    std::remove("target.xml");
  }
  // Cancels the alarm once the FIFO case can no longer block.
  alarm(0);
}

// How deep the XML parser would nest, worked out without it: only real elements count, and
// the count stops where the parser would stop.
TEST(XmlNesting, CountsTheElementsTheParserWouldNest) {
  // `depth` is the deepest level counted and `offset` the byte offset of the '<' of the first
  // element at that depth. When the limit is passed, counting stops at the first element one level
  // too deep: for "<a><b><c><d>" with limit 2, that gives depth 3 at offset 6.
  struct Case {
    const char* name;
    std::string text;
    int limit;
    int depth;
    std::size_t offset;
  } cases[] = {
      {"empty", "", 32, 0, 0},
      {"one empty element", "<a/>", 32, 1, 0},
      {"siblings and children", "<a><b></b><c><d/></c></a>", 32, 3, 13},
      {"markup in attribute values", "<a x='<b><c>' y=\"<d>\"><e/></a>", 32, 2, 22},
      {"markup in a comment", "<a><!-- <b><c> --></a>", 32, 1, 0},
      {"markup in CDATA", "<a><![CDATA[<b><c>]]></a>", 32, 1, 0},
      {"declaration and processing instruction", "<?xml version='1.0'?><?pi <b>?><a/>", 32, 1, 31},
      {"DOCTYPE with nested brackets", "<!DOCTYPE a [<!ELEMENT a (b)> [<b>] ]><a/>", 32, 1, 38},
      {"other <! up to the first >", "<a><!foo <b>><c/></a>", 32, 2, 13},
      {"entities are no markup", "<a>&lt;b&gt;</a>", 32, 1, 0},
      {"a zero byte ends the text", std::string("<a>\0<b><c>", 10), 32, 1, 0},
      {"byte order mark", "\xEF\xBB\xBF<a><b/></a>", 32, 2, 6},
      {"element name holding <", "<a<b><c/></a<b>", 32, 2, 5},
      {"text before the root stops the parser", "x<a/>", 32, 0, 0},
      {"end tag at the top stops the parser", "</a><b/>", 32, 0, 0},
      {"unquoted attribute stops the parser", "<a x=1><b/></a>", 32, 1, 0},
      {"unclosed comment stops the parser", "<a><!-- <b>", 32, 1, 0},
      {"first element beyond the limit", "<a><b><c><d>", 2, 3, 6},
  };
  for (const Case& c : cases) {
    const XmlNesting nesting = xmlNesting(c.text, c.limit);
    EXPECT_EQ(nesting.depth, c.depth) << c.name;
    EXPECT_EQ(nesting.offset, c.offset) << c.name;
  }
}

// The optional NoDataWarning in Program, seconds without a record before the engine warns:
// 300 without its element, 0 switches the warning off; text that is not an unsigned number
// prints one line naming the element and keeps what the object held, next to a Recovery that
// is read as before.
TEST(SettingsNoDataWarning, IsOptionalAndNamedWhenItCannotBeRead) {
  // NoDataWarning's message names its element path, while the Recovery line in the last case does
  // not.
  const std::string kBad =
      "Bad data: conversion of data to type \"j\" failed "
      "(Settings.Tolmo_T.Program.NoDataWarning)\n";
  const struct {
    const char* name;
    std::string program;
    unsigned seconds;
    unsigned recovery;
    std::string printed;
  } cases[] = {
      {"absent", "", 300, 1, ""},
      {"off", "<NoDataWarning>0</NoDataWarning>", 0, 1, ""},
      {"ten minutes between blanks", "<NoDataWarning> 600\n</NoDataWarning>", 600, 1, ""},
      {"with Recovery", "<Recovery>0</Recovery><NoDataWarning>60</NoDataWarning>", 60, 0, ""},
      {"minutes", "<NoDataWarning>5 min</NoDataWarning>", 300, 1, kBad},
      {"negative", "<NoDataWarning>-1</NoDataWarning>", 300, 1, kBad},
      {"empty", "<NoDataWarning/>", 300, 1, kBad},
      {"bad Recovery, bad NoDataWarning", "<Recovery>x</Recovery><NoDataWarning>x</NoDataWarning>",
       300, 1, std::string(kBadUnsigned) + kBad},
  };
  for (const auto& c : cases) {
    CSettings settings;
    std::ostringstream printed;
    // initFromText reads from the given text and uses the name only in messages, so these tests
    // need no file and no fixture.
    settings.initFromText(settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", c.program),
                          "settings.xml", printed);
    EXPECT_EQ(c.printed, printed.str()) << c.name;
    EXPECT_EQ(c.seconds, settings.NoDataWarning) << c.name;
    EXPECT_EQ(c.recovery, settings.Recovery) << c.name;
    EXPECT_EQ(valuesOf(settings), kFullFile) << c.name;
  }
}

// The optional value ranges in Program: each bound read on its own, a bound that is not a finite
// number refused with one line naming its element, and a kind whose Min is not below its Max
// refused with one line; whatever is refused keeps what the object held.
TEST(SettingsValueRanges, EachBoundIsOptionalAndCheckedOnItsOwn) {
  // The default ranges of a new object: Temperature from -10 to 400 and Pressure from 0 to 20.
  const ValueRange kTemperature{-10.0, 400.0};
  const ValueRange kPressure{0.0, 20.0};
  const std::string kBadNumber = "Bad data: conversion of data to type \"d\" failed ";
  const std::string kTemperaturePath = "Settings.Tolmo_T.Program.ValueRanges.Temperature";
  const auto withRanges = [](const std::string& ranges) {
    return settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", ranges);
  };
  struct Case {
    const char* name;
    std::string xml;
    ValueRange temperature;
    ValueRange pressure;
    std::string printed;
  } cases[] = {
      {"absent", withRanges(""), kTemperature, kPressure, ""},
      {"empty element", withRanges("<ValueRanges/>"), kTemperature, kPressure, ""},
      {"both kinds",
       withRanges("<ValueRanges><Temperature><Min>0</Min><Max>360.5</Max></Temperature>"
                  "<Pressure><Min>0.1</Min><Max>8</Max></Pressure></ValueRanges>"),
       {0.0, 360.5},
       {0.1, 8.0},
       ""},
      {"Max alone, between spaces",
       withRanges("<ValueRanges><Pressure><Max> 25\n</Max></Pressure></ValueRanges>"),
       kTemperature,
       {0.0, 25.0},
       ""},
      {"negative Min and an exponent",
       withRanges("<ValueRanges><Temperature><Min>-4e1</Min></Temperature></ValueRanges>"),
       {-40.0, 400.0},
       kPressure,
       ""},
      {"unknown kind and unknown bound ignored",
       withRanges(
           "<ValueRanges><Flow><Max>5</Max></Flow><Pressure><Mid>3</Mid></Pressure></ValueRanges>"),
       kTemperature, kPressure, ""},
      {"outside Program ignored",
       settingsXml("kln", "3",
                   "<AddMode>2</AddMode><ValueRanges><Pressure><Max>9</Max></Pressure>"
                   "</ValueRanges>"),
       kTemperature, kPressure, ""},
      {"Min not a number, Max still read",
       withRanges(
           "<ValueRanges><Temperature><Min>cold</Min><Max>380</Max></Temperature></ValueRanges>"),
       {-10.0, 380.0},
       kPressure,
       kBadNumber + "(" + kTemperaturePath + ".Min)\n"},
      {"number with a unit",
       withRanges("<ValueRanges><Temperature><Max>380 C</Max></Temperature></ValueRanges>"),
       kTemperature, kPressure, kBadNumber + "(" + kTemperaturePath + ".Max)\n"},
      {"empty bound", withRanges("<ValueRanges><Temperature><Max/></Temperature></ValueRanges>"),
       kTemperature, kPressure, kBadNumber + "(" + kTemperaturePath + ".Max)\n"},
      {"inf", withRanges("<ValueRanges><Temperature><Max>inf</Max></Temperature></ValueRanges>"),
       kTemperature, kPressure, kBadNumber + "(" + kTemperaturePath + ".Max)\n"},
      {"nan", withRanges("<ValueRanges><Temperature><Min>nan</Min></Temperature></ValueRanges>"),
       kTemperature, kPressure, kBadNumber + "(" + kTemperaturePath + ".Min)\n"},
      {"1e999 overflows",
       withRanges("<ValueRanges><Temperature><Max>1e999</Max></Temperature></ValueRanges>"),
       kTemperature, kPressure, kBadNumber + "(" + kTemperaturePath + ".Max)\n"},
      {"Min equal to Max",
       withRanges("<ValueRanges><Pressure><Min>5</Min><Max>5</Max></Pressure></ValueRanges>"),
       kTemperature, kPressure,
       "Bad data: Min 5 is not below Max 5 (Settings.Tolmo_T.Program.ValueRanges.Pressure), "
       "the range stays 0 to 20\n"},
      {"Min above the default Max, the other kind still read",
       withRanges("<ValueRanges><Temperature><Min>450</Min></Temperature>"
                  "<Pressure><Max>18</Max></Pressure></ValueRanges>"),
       kTemperature,
       {0.0, 18.0},
       "Bad data: Min 450 is not below Max 400 (" + kTemperaturePath +
           "), the range stays -10 to 400\n"},
      {"bad Min, then Max below the Min kept",
       withRanges(
           "<ValueRanges><Temperature><Min>x</Min><Max>-20</Max></Temperature></ValueRanges>"),
       kTemperature, kPressure,
       kBadNumber + "(" + kTemperaturePath + ".Min)\nBad data: Min -10 is not below Max -20 (" +
           kTemperaturePath + "), the range stays -10 to 400\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSettings settings;
    std::ostringstream printed;
    settings.initFromText(c.xml, "settings.xml", printed);
    EXPECT_EQ(c.printed, printed.str()) << c.name;
    EXPECT_EQ(c.temperature, settings.ValueRanges.of(ChannelKind::kTemperature)) << c.name;
    EXPECT_EQ(c.pressure, settings.ValueRanges.of(ChannelKind::kPressure)) << c.name;
    EXPECT_EQ(valuesOf(settings), kFullFile) << c.name;
  }
}

// The live interval is optional: absent it stays 60; text that is not an unsigned number keeps
// what was held, with one line naming the element; it is read after a partial sequence too, and
// Recovery beside it keeps its own line.
TEST(SettingsLiveInterval, IsOptionalAndNamedWhenItCannotBeRead) {
  const std::string kBad =
      "Bad data: conversion of data to type \"j\" failed "
      "(Settings.Tolmo_T.Program.LiveInterval)\n";
  const auto withProgram = [](const std::string& extra) {
    return settingsXml("kln", "3", "<AddMode>2</AddMode>", "0", extra);
  };
  const struct {
    const char* name;
    std::string xml;
    unsigned interval;
    std::string printed;
  } cases[] = {
      {"absent", withProgram(""), 60, ""},
      {"0 switches the files off", withProgram("<LiveInterval>0</LiveInterval>"), 0, ""},
      {"5 between spaces", withProgram("<LiveInterval> 5\n</LiveInterval>"), 5, ""},
      {"-1", withProgram("<LiveInterval>-1</LiveInterval>"), 60, kBad},
      {"a unit", withProgram("<LiveInterval>60 s</LiveInterval>"), 60, kBad},
      {"empty", withProgram("<LiveInterval/>"), 60, kBad},
      {"outside Program ignored",
       settingsXml("kln", "3", "<AddMode>2</AddMode><LiveInterval>5</LiveInterval>"), 60, ""},
      {"after a partial sequence",
       settingsXml("kln", "3", "", "0", "<LiveInterval>5</LiveInterval>"), 5,
       "Bad path: No such node (Settings.Common.AddMode)\n"},
      {"beside a bad Recovery", withProgram("<Recovery>x</Recovery><LiveInterval>x</LiveInterval>"),
       60, std::string(kBadUnsigned) + kBad},
  };
  for (const auto& c : cases) {
    CSettings settings;
    std::ostringstream printed;
    settings.initFromText(c.xml, "settings.xml", printed);
    EXPECT_EQ(c.printed, printed.str()) << c.name;
    EXPECT_EQ(c.interval, settings.LiveInterval) << c.name;
  }
}

// The ranges are read whatever the sequence of the seven values gave, and a refused range keeps
// what the object held before, not the table's default.
TEST(SettingsValueRanges, AreReadAfterAPartialSequenceAndKeepHeldValues) {
  CSettings settings;
  // The held Pressure range is preset to 1 to 2, so a refused range must visibly keep these values
  // and not the table's 0 to 20.
  settings.ValueRanges.set(ChannelKind::kPressure, {1.0, 2.0});
  std::ostringstream printed;
  settings.initFromText(settingsXml("kln", "3", "", "0",
                                    "<ValueRanges><Temperature><Max>390</Max></Temperature>"
                                    "<Pressure><Min>3</Min></Pressure></ValueRanges>"),
                        "settings.xml", printed);
  EXPECT_EQ(
      "Bad path: No such node (Settings.Common.AddMode)\n"
      "Bad data: Min 3 is not below Max 2 (Settings.Tolmo_T.Program.ValueRanges.Pressure), the "
      "range stays 1 to 2\n",
      printed.str());
  // Temperature's Max 390 is applied even though the sequence stopped at AddMode, while Min keeps
  // -10.
  EXPECT_EQ((ValueRange{-10.0, 390.0}), settings.ValueRanges.of(ChannelKind::kTemperature));
  EXPECT_EQ((ValueRange{1.0, 2.0}), settings.ValueRanges.of(ChannelKind::kPressure));
}

TEST(SettingsValueRanges, ShippedFileKeepsTheDefaults) {
  CSettings settings;
  std::ostringstream printed;
  // SHIPPED_SETTINGS names the file given to the build; it must read without a line and leave
  // every range at the defaults of a new ChannelRanges.
  settings.initFromFile(SHIPPED_SETTINGS, printed);
  EXPECT_EQ("", printed.str());
  EXPECT_EQ(ChannelRanges(), settings.ValueRanges);
}

// ParseSettings stores into the object it is called on: after a failure the remaining values
// are the ones the object held, not the table's defaults.
TEST(SettingsParse, FailureKeepsPreviousValuesNotDefaults) {
  CSettings settings;
  // Values preset away from the defaults so the test can tell "kept what was held" from "reset to
  // default".
  settings.AddMode = 5;
  settings.SecondAngle = 6;
  settings.BaseFunc20 = 7;
  boost::property_tree::ptree tree;
  const std::pair<const char*, std::string> elements[] = {
      {"Settings.Common.StationPrefix", "nv"},
      {"Settings.Common.BlockNo", "4"},
      {"Settings.Common.EmulationMode", "1"},
      {"Settings.Common.VerifyMode", "1"},
      {"Settings.Common.AddMode", "0"},
      {"Settings.Tolmo_T.Program.SecondAngle", "one"},
      {"Settings.Tolmo_T.Program.BaseFunc20", "0"},
  };
  // put creates the nodes along each dotted path, so the tree has the same shape a parsed document
  // would have.
  for (const auto& [path, text] : elements) tree.put(path, text);

  std::ostringstream printed;
  settings.ParseSettings(tree, printed);
  const std::string out = printed.str();

  // AddMode's 0 is stored, the "one" for SecondAngle ends the sequence, and SecondAngle and
  // BaseFunc20 keep the preset 6 and 7.
  EXPECT_EQ(valuesOf(settings), Values("nv", 4, 1, 1, 0, 6, 7));
  EXPECT_TRUE(startsWith(out, "Bad data: ")) << out;
}

TEST(SettingsPrefix, IsStationPrefixThenBlockNoAsSignedDecimal) {
  struct Case {
    const char* prefix;
    unsigned block_no;
    const char* expected;
  } cases[] = {
      {"brk", 1, "brk1"},
      {"kln", 12, "kln12"},
      {"", 0, "0"},
      {"brk", UINT_MAX, "brk-1"},
  };
  // BlockNo is printed as a signed number, so UINT_MAX appears as -1. An empty prefix with 0 gives
  // just "0".
  for (const Case& c : cases) {
    CSettings settings;
    settings.StationPrefix = c.prefix;
    settings.BlockNo = c.block_no;
    EXPECT_EQ(settings.getPrefix(), c.expected) << c.prefix << " " << c.block_no;
  }
}

}  // namespace

}  // namespace tolmo
