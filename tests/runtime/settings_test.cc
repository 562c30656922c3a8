#include "engine/runtime/Settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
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
  return {s.StationPrefix, s.BlockNo,     s.EmulationMode, s.VerifyMode,
          s.AddMode,       s.SecondAngle, s.BaseFunc20};
}

const Values kDefaults{"brk", 1, 0, 0, 0, 0, 1};

// A settings document with every value set away from its default.
std::string settingsXml(const std::string& prefix = "kln", const std::string& block_no = "3",
                        const std::string& add_mode = "<AddMode>2</AddMode>",
                        const std::string& base_func20 = "0") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Settings>\n  <Common>\n";
  xml += "    <StationPrefix>" + prefix + "</StationPrefix>\n";
  xml += "    <BlockNo>" + block_no + "</BlockNo>\n";
  xml += "    <EmulationMode>1</EmulationMode>\n    <VerifyMode>1</VerifyMode>\n";
  xml += "    " + add_mode + "\n";
  xml += "  </Common>\n  <Tolmo_T>\n    <Program>\n";
  xml += "      <BaseFunc20>" + base_func20 + "</BaseFunc20>\n";
  xml += "      <SecondAngle>1</SecondAngle>\n    </Program>\n  </Tolmo_T>\n";
  return xml + "  <Other>ignored</Other>\n</Settings>\n";
}

int lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Runs each test in a fresh empty working directory, as the engine reads "settings.xml" from
// its working directory.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    char pattern[] = "/tmp/settings_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }

  void TearDown() override {
    std::remove("settings.xml");
    EXPECT_EQ(chdir(old_cwd_), 0);
    rmdir(dir_.c_str());
  }

  static void writeSettings(const std::string& text) {
    std::ofstream("settings.xml", std::ios::binary) << text;
  }

  // Reads "settings.xml" into settings_ and returns what was printed.
  std::string readSettings() {
    std::ostringstream out;
    EXPECT_EQ(settings_.initFromFile("settings.xml", out), 1);
    return out.str();
  }

  CSettings settings_;

 private:
  char old_cwd_[PATH_MAX];
  std::string dir_;
};

TEST(SettingsDefaults, MatchTheSettingsTable) {
  CSettings settings;
  EXPECT_EQ(valuesOf(settings), kDefaults);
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
  const char* named_in_message;
};

TEST_F(SettingsFileTest, FirstUnreadableValueEndsTheSequence) {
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
    settings_ = CSettings();
    writeSettings(c.xml);
    const std::string out = readSettings();
    EXPECT_EQ(valuesOf(settings_), c.expected);
    EXPECT_TRUE(startsWith(out, c.message_start)) << out;
    EXPECT_NE(out.find(c.named_in_message), std::string::npos) << out;
    EXPECT_EQ(lineCount(out), 1) << out;
  }
}

// ParseSettings stores into the object it is called on: after a failure the remaining values
// are the ones the object held, not the table's defaults.
TEST(SettingsParse, FailureKeepsPreviousValuesNotDefaults) {
  CSettings settings;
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
  for (const auto& [path, text] : elements) tree.put(path, text);

  std::ostringstream printed;
  settings.ParseSettings(tree, printed);
  const std::string out = printed.str();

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
  for (const Case& c : cases) {
    CSettings settings;
    settings.StationPrefix = c.prefix;
    settings.BlockNo = c.block_no;
    EXPECT_EQ(settings.getPrefix(), c.expected) << c.prefix << " " << c.block_no;
  }
}

}  // namespace

}  // namespace tolmo
