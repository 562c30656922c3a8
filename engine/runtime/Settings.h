// The engine's seven configuration values, read once at start from an XML settings file into the
// global g_Settings and handed to the modules as they are built. Reading never fails the
// engine: the first value that cannot be read prints one line on the given stream, and it and
// every value after it keep what they held before (the defaults on a fresh object).
#ifndef TOLMO_ENGINE_RUNTIME_SETTINGS_H_
#define TOLMO_ENGINE_RUNTIME_SETTINGS_H_

#include <boost/property_tree/ptree.hpp>
#include <ostream>
#include <string>

class CSettings {
 public:
  CSettings() = default;
  CSettings(const CSettings& other) = default;
  CSettings& operator=(const CSettings& other) = default;
  virtual ~CSettings() = default;

  // Reads the XML file at `path` and passes its tree to ParseSettings. A file that cannot be
  // read or parsed prints "<message>: <file>, line <n>" on `out` and leaves every value
  // unchanged. Always returns 1.
  int initFromFile(const std::string& path, std::ostream& out);

  // Looks the seven values up in field order, storing each as soon as it is read; the first
  // missing element ("Bad path: ...") or unreadable number ("Bad data: ...") ends the sequence
  // with one line on `out`.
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
};

extern CSettings g_Settings;

#endif  // TOLMO_ENGINE_RUNTIME_SETTINGS_H_
