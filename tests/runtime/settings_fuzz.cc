// The settings reader under libFuzzer (-DTOLMO_FUZZ=ON with clang++), and the entry point the
// corpus replay of the tests calls in the normal build. The bytes are a settings file's
// contents, read the way the engine reads the file once it has its bytes. Besides no crash
// and no exception leaving the reader, it must keep its promises, checked against the text
// parsed here directly:
// - elements nested deeper than the limit are refused with exactly one line, before parsing,
//   and the nesting counted without the parser is the parsed tree's own;
// - text the parser refuses gives one line naming the file and the defaults;
// - otherwise every value is its default or the file's, and nothing printed means every value
//   of the sequence was read;
// - every value range is finite with its Min below its Max, each bound its default or the
//   file's, and nothing printed means every bound the file holds was read.
// A broken promise aborts with a line on standard error. The nesting count is also checked on
// its own, up to a depth the parser's recursion takes safely.
#include <algorithm>
#include <boost/optional.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/runtime/Settings.h"

namespace pt = boost::property_tree;

namespace {

constexpr int kComparedDepth = 1000;

void require(bool promise, const char* what) {
  if (promise) return;
  std::fprintf(stderr, "settings reader broke a promise: %s\n", what);
  std::abort();
}

// The element levels of the tree: attributes and comments are no elements.
int elementDepth(const pt::ptree& tree) {
  int depth = 0;
  for (const auto& [key, child] : tree) {
    if (key == "<xmlattr>" || key == "<xmlcomment>") continue;
    depth = std::max(depth, 1 + elementDepth(child));
  }
  return depth;
}

// The value is the default or what the element holds.
template <typename T>
bool defaultOrRead(const T& value, const T& default_value, const pt::ptree& tree,
                   const char* path) {
  if (value == default_value) return true;
  const boost::optional<T> read = tree.get_optional<T>(path);
  return read && *read == value;
}

// The value is what the element holds.
template <typename T>
bool wasRead(const T& value, const pt::ptree& tree, const char* path) {
  const boost::optional<T> read = tree.get_optional<T>(path);
  return read && *read == value;
}

bool sameValues(const CSettings& a, const CSettings& b) {
  return a.StationPrefix == b.StationPrefix && a.BlockNo == b.BlockNo &&
         a.EmulationMode == b.EmulationMode && a.VerifyMode == b.VerifyMode &&
         a.AddMode == b.AddMode && a.SecondAngle == b.SecondAngle && a.BaseFunc20 == b.BaseFunc20 &&
         a.Recovery == b.Recovery && a.ValueRanges == b.ValueRanges;
}

// The value ranges keep their promises; `nothing_printed`: every bound in the tree was read.
void checkValueRanges(const CSettings& settings, const CSettings& defaults, const pt::ptree& tree,
                      bool nothing_printed) {
  for (const tolmo::ChannelKindFacts& facts : tolmo::kChannelKindFacts) {
    const tolmo::ValueRange& range = settings.ValueRanges.of(facts.kind);
    const tolmo::ValueRange& default_range = defaults.ValueRanges.of(facts.kind);
    require(std::isfinite(range.min) && std::isfinite(range.max) && range.min < range.max,
            "a value range is finite, its Min below its Max");
    const std::string path = std::string("Settings.Tolmo_T.Program.ValueRanges.") + facts.name;
    const std::string min_path = path + ".Min";
    const std::string max_path = path + ".Max";
    require(defaultOrRead(range.min, default_range.min, tree, min_path.c_str()) &&
                defaultOrRead(range.max, default_range.max, tree, max_path.c_str()),
            "a bound is its default or read");
    if (!nothing_printed) continue;
    require(!tree.get_child_optional(min_path) || wasRead(range.min, tree, min_path.c_str()),
            "nothing printed: Min read");
    require(!tree.get_child_optional(max_path) || wasRead(range.max, tree, max_path.c_str()),
            "nothing printed: Max read");
  }
}

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CSettings defaults;
  CSettings settings;
  std::ostringstream printed;
  settings.initFromText(text, "settings.xml", printed);  // an escaping exception aborts
  const std::string out = printed.str();
  require(out.empty() || out.back() == '\n', "every line ends");
  require(lineCount(out) <= 2 + 2 * tolmo::kChannelKinds,
          "at most a line for the sequence, one for Recovery and two for each value range");

  // The text parsed here directly, unless it nests too deep to risk it.
  pt::ptree tree;
  boost::optional<pt::xml_parser_error> parse_error;
  const tolmo::XmlNesting full_nesting = tolmo::xmlNesting(text, kComparedDepth);
  if (full_nesting.depth <= kComparedDepth) {
    try {
      std::istringstream in{std::string(text)};
      pt::read_xml(in, tree);
      require(elementDepth(tree) == full_nesting.depth, "nesting counted as the parser nests");
    } catch (const pt::xml_parser_error& e) {
      parse_error = e;
    }
  }

  const tolmo::XmlNesting nesting = tolmo::xmlNesting(text, CSettings::kMaxElementDepth);
  if (nesting.depth > CSettings::kMaxElementDepth) {
    const std::string line =
        std::to_string(std::count(text.begin(), text.begin() + nesting.offset, '\n') + 1);
    require(out == "elements nested deeper than 32 levels: settings.xml, line " + line + "\n",
            "deep nesting refused with its line");
    require(sameValues(settings, defaults), "deep nesting keeps the defaults");
    return 0;
  }
  if (parse_error) {
    require(out == parse_error->message() + ": settings.xml, line " +
                       std::to_string(parse_error->line()) + "\n",
            "a parse error is one line naming the file and the line");
    require(sameValues(settings, defaults), "a parse error keeps the defaults");
    return 0;
  }

  require(defaultOrRead(settings.StationPrefix, defaults.StationPrefix, tree,
                        "Settings.Common.StationPrefix"),
          "StationPrefix default or read");
  const struct {
    unsigned int CSettings::*field;
    const char* path;
  } numbers[] = {
      {&CSettings::BlockNo, "Settings.Common.BlockNo"},
      {&CSettings::EmulationMode, "Settings.Common.EmulationMode"},
      {&CSettings::VerifyMode, "Settings.Common.VerifyMode"},
      {&CSettings::AddMode, "Settings.Common.AddMode"},
      {&CSettings::SecondAngle, "Settings.Tolmo_T.Program.SecondAngle"},
      {&CSettings::BaseFunc20, "Settings.Tolmo_T.Program.BaseFunc20"},
      {&CSettings::Recovery, "Settings.Tolmo_T.Program.Recovery"},
  };
  for (const auto& number : numbers) {
    require(defaultOrRead(settings.*number.field, defaults.*number.field, tree, number.path),
            number.path);
  }
  checkValueRanges(settings, defaults, tree, out.empty());
  if (out.empty()) {
    require(wasRead(settings.StationPrefix, tree, "Settings.Common.StationPrefix"),
            "nothing printed: StationPrefix read");
    for (const auto& number : numbers) {
      if (number.field == &CSettings::Recovery && !tree.get_child_optional(number.path)) continue;
      require(wasRead(settings.*number.field, tree, number.path), number.path);
    }
  }
  return 0;
}
