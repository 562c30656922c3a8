// The engine's thermal-stratification module: each cycle it fills the fourteen tasks' sector
// temperatures from the input record, computes every task and writes the day maxima and last
// values into the output record. It appends its day report and its day-data blocks to the
// shared day files at each change of day and when it is destroyed.
#ifndef TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_MODULE_H_
#define TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_MODULE_H_

#include <string>
#include <vector>

#include "engine/runtime/tolmo_module.h"
#include "engine/stratification/stratification_values.h"

class CStratificationModule : public CTolmoModule {
 public:
  // The settings must have been read: the sensor angles depend on them.
  CStratificationModule(const std::vector<std::string>& folders, CReportManager* clock);
  // Writes the running day's report and data when the module has run.
  ~CStratificationModule() override;

  int run(const CTolmoInput& input, CTolmoOutput* output) override;  // always 0
  void fillOutputData(CTolmoOutput* output) const;
  void beforeCloseFile(const std::string& suffix) override;
  // Empties every task's day data and resets its calculation state; the day summary stays.
  void clearDayData() override;

  CStratificationValues& get_Values() { return m_stratValues; }

 private:
  void writeReport();
  void writeDayData();

  bool m_prepared = false;
  std::string m_reportFileName = "_TolmoT.tol";
  std::string m_dataFileName = "_TolmoT.dat";
  CStratificationValues m_stratValues;
};

#endif  // TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_MODULE_H_
