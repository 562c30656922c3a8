// The engine's thermal-stratification module: each cycle it fills the fourteen tasks' sector
// temperatures from the input record, computes every task and writes the day maxima and last
// values into the output record. For the day files it gives its day report and its day-data
// blocks; nothing here fails.
#ifndef TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_MODULE_H_
#define TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_MODULE_H_

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "engine/daydata/TimeInterval.h"
#include "engine/runtime/Settings.h"
#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_module.h"
#include "engine/stratification/stratification_values.h"

class CStratificationModule : public CTolmoModule {
 public:
  // The clock and the verification profile (null unless VerifyMode is set) are not owned and
  // must outlive the module. The sensor angles follow settings.SecondAngle.
  CStratificationModule(CReportManager* clock, const CSettings& settings,
                        const CTimeIntervalArray* verification);

  int run(const CTolmoInput& input, CTolmoOutput* output) override;  // always 0
  void fillOutputData(CTolmoOutput* output) const;
  // The blocks of the tasks calculated at least once (state CalcDone or CalcPartial), in list
  // order.
  std::string dayData(const tm& day_start) const override;
  std::string dayReport() const override;
  // Empties every task's day data, resets its calculation state and its day summary
  // (maximum, its time, last value).
  void clearDayData() override;
  // One alarm per task in list order, standing once the day's first exceedance is registered.
  void alarmStates(std::vector<tolmo::AlarmState>& states) const override;
  std::string alarmText(std::size_t index) const override;
  void saveState(tolmo::StateWriter& out) const override;
  void loadState(tolmo::StateReader& in) override;

  CStratificationValues& get_Values() { return m_stratValues; }

 private:
  CReportManager* m_clock;
  CStratificationValues m_stratValues;
};

#endif  // TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_MODULE_H_
