// The engine's thermal-pulsation module: each cycle it derives the 23 tasks' values from the
// input record, counts their half-cycles and writes the counts into the output record. It owns
// the task catalogue, the pulsation Duhamel set and the remembered mean loop temperature. For
// the day files it gives its day report and its day-data blocks; nothing here fails.
#ifndef TOLMO_ENGINE_PULSATION_TPULSE_MODULE_H_
#define TOLMO_ENGINE_PULSATION_TPULSE_MODULE_H_

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "engine/daydata/TimeInterval.h"
#include "engine/pulsation/pulse_catalogue.h"
#include "engine/pulsation/pulse_output.h"
#include "engine/pulsation/pulse_preprocess.h"
#include "engine/runtime/Settings.h"
#include "engine/runtime/channel_table.h"
#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_module.h"
#include "engine/stratification/duhamel_integral_pulse.h"

class CPulseModule : public CTolmoModule {
 public:
  // The clock and the verification profile (null unless VerifyMode is set) are not owned and
  // must outlive the module. The Duhamel constants follow settings.BaseFunc20.
  CPulseModule(CReportManager* clock, const CSettings& settings,
               const CTimeIntervalArray* verification);
  // The cycle holds places in its own catalogue.
  CPulseModule(const CPulseModule&) = delete;
  CPulseModule& operator=(const CPulseModule&) = delete;

  int run(const CTolmoInput& input, CTolmoOutput* output) override;  // always 0
  void fillOutputData(CTolmoOutput* output) const;
  // The blocks of the tasks calculated at least once (state CalcDone or CalcPartial), in key
  // order, with the points of earlier days re-based before `day_start`.
  std::string dayData(const tm& day_start) const override;
  std::string dayReport() const override;
  // Empties every task's day data and resets its calculation state; the detection goes on.
  void clearDayData() override;
  // One alarm per task in key order, standing while its full cycles are beyond the permitted
  // number (the counts go on from day to day, and so does the alarm).
  void alarmStates(std::vector<tolmo::AlarmState>& states) const override;
  std::string alarmText(std::size_t index) const override;
  // Every task's detection state and day data, the Duhamel set and the remembered mean loop
  // temperature.
  void saveState(tolmo::StateWriter& out) const override;
  void loadState(tolmo::StateReader& in) override;

  std::string get_TaskName(const std::string& countTag) const;
  // Stage 1 of the derivation for the clock's current second; appends to `result`.
  int preprocess(const CTolmoInput& input, CPulsePreprocessed& result);

  const tolmo::PulseTasks& get_Tasks() const { return m_tasks; }

 private:
  // The task each value of a record feeds, found once; null where a value has no task (the
  // fourth loop's make-up and boron-injection values).
  struct TaskSlots {
    std::vector<CPulseStored*> values;  // by position in the preprocessed pulseData
    CPulseStored* nozzles[tolmo::kLoops][2];
    CPulseStored* lines[tolmo::kLoops];
  };

  void findTasks();
  void runPulseData();
  void runNozzles();
  void runLines();
  // Feeds the current record's sample of `value` to the task's detection.
  void detect(CPulseStored* task, double value, double chart1, double chart2);
  CPulseStored* findTask(const std::string& countTag);

  CReportManager* m_clock;
  tolmo::PulseOptions m_options;
  tolmo::PulseTasks m_tasks;
  CDuhamelIntegralPulse m_duhamel;
  tolmo::MeanLoopTemperature m_meanLoopTemperature;
  tolmo::PulsePreprocessor m_preprocessor;
  tolmo::PulseCountWriter m_counts;
  TaskSlots m_slots;
  CPulsePreprocessed m_values;  // the current record's values, refilled every cycle
  CPulseEntry m_current;        // the current record's sample; its value is set per task
};

#endif  // TOLMO_ENGINE_PULSATION_TPULSE_MODULE_H_
