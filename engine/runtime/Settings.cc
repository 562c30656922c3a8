#include "engine/runtime/Settings.h"

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/xml_parser.hpp>

namespace pt = boost::property_tree;

CSettings g_Settings;

namespace {

// Element texts are kept untrimmed; the stream conversion skips white space around a number
// and rejects anything else after it.
unsigned int readUnsigned(const pt::ptree& tree, const char* path) {
  return tree.get_child(path).get_value<unsigned int>();
}

}  // namespace

int CSettings::initFromFile(const std::string& path, std::ostream& out) {
  pt::ptree tree;
  try {
    pt::read_xml(path, tree);
  } catch (const pt::xml_parser_error& e) {
    out << e.message() << ": " << e.filename() << ", line " << e.line() << std::endl;
    return 1;
  }
  ParseSettings(tree, out);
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
  }
}

std::string CSettings::getPrefix() const {
  // BlockNo is written as a signed int, so a value above INT_MAX comes out negative.
  return StationPrefix + std::to_string(static_cast<int>(BlockNo));
}
