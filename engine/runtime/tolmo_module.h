// Abstract base of the engine's calculation modules. It owns the module's day files: one output
// stream per output folder for every registered file suffix, placed in per-month directories
// and reopened for the new date at each change of day. Failures to create a directory or open a
// file are silent: the file falls back to the output folder, or its stream stays failed.
#ifndef TOLMO_ENGINE_RUNTIME_TOLMO_MODULE_H_
#define TOLMO_ENGINE_RUNTIME_TOLMO_MODULE_H_

#include <fstream>
#include <ios>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_records.h"

class CTolmoModule {
 public:
  // The clock is not owned and must outlive the module.
  CTolmoModule(const std::vector<std::string>& folders, CReportManager* clock);
  virtual ~CTolmoModule();

  CTolmoModule(const CTolmoModule&) = delete;
  CTolmoModule& operator=(const CTolmoModule&) = delete;

  virtual int run(const CTolmoInput& input, CTolmoOutput* output) = 0;
  // Called once per suffix at a change of day while the old day's files are still open; the
  // clock already shows the new day.
  virtual void beforeCloseFile(const std::string& suffix);
  // Called once per suffix after its streams were opened (on request) or reopened at a change
  // of day (data and plot suffixes only).
  virtual void afterOpenFile(const std::string& suffix);
  // Discards the day's data; called by switchOutputFiles once the old day has been written.
  virtual void clearDayData();

  // Opens one stream per output folder for the suffix; a suffix already registered is kept as
  // it is. Calls afterOpenFile(suffix) when notify is true.
  void addOutputStream(const std::string& suffix, bool notify);
  // The streams of a registered suffix in folder order; throws std::out_of_range otherwise.
  std::vector<std::ofstream*> getOutputStreams(const std::string& suffix) const;
  // Switches the day files when the clock reports a change of day.
  void checkAndUpdateOutputPath();
  void switchOutputFiles();
  // Closes every open stream without calling any hook.
  void closeOutputStreams();

  std::string formOutputDirByMonth() const;  // "brk1_2012_03"
  std::string formOutputFilePrefix() const;  // "brk1_2012_03_07"
  std::string getPrefix() const;             // "brk1"

 protected:
  std::vector<std::string> m_folders;
  CReportManager* m_clock;
  // Derived modules may replace these in their constructor, before registering any suffix.
  std::ios::openmode m_textOpenMode;
  std::ios::openmode m_dataOpenMode;

 private:
  void switchSuffix(const std::string& suffix,
                    std::vector<std::unique_ptr<std::ofstream>>& streams);
  void openStream(const std::string& suffix, const std::string& folder,
                  std::ofstream* stream) const;
  std::string placeFile(const std::string& suffix, const std::string& folder) const;

  int m_unitNumber = 1;
  std::string m_prefix = "brk";
  std::map<std::string, std::vector<std::unique_ptr<std::ofstream>>> m_streams;
};

// True when the path exists and is a directory.
bool isDirExist(const std::string& path);
// Creates the directory (mode 0755) with all missing parents. True when the directory exists
// afterwards; false when it, or a parent, cannot be created or the path names a non-directory.
bool makePath(const std::string& path);

#endif  // TOLMO_ENGINE_RUNTIME_TOLMO_MODULE_H_
