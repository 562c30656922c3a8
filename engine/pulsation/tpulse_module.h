// The engine's thermal-pulsation module: each cycle it derives the 23 tasks' values from the
// input record, counts their half-cycles and writes the counts into the output record. It owns
// the task catalogue, the pulsation Duhamel set and the remembered mean loop temperature. It
// starts the shared day files: the date and its day-data blocks, then its day report.
#ifndef TOLMO_ENGINE_PULSATION_TPULSE_MODULE_H_
#define TOLMO_ENGINE_PULSATION_TPULSE_MODULE_H_

#include <ctime>
#include <string>
#include <vector>

#include "engine/pulsation/pulse_catalogue.h"
#include "engine/pulsation/pulse_preprocess.h"
#include "engine/runtime/tolmo_module.h"
#include "engine/stratification/duhamel_integral_pulse.h"

class CPulseModule : public CTolmoModule {
 public:
  // The settings must have been read: the Duhamel constants depend on them. Its day files are
  // started empty, so it must be the first module to write them.
  CPulseModule(const std::vector<std::string>& folders, CReportManager* clock);
  // Writes the running day's report and data when the module has run.
  ~CPulseModule() override;

  int run(const CTolmoInput& input, CTolmoOutput* output) override;  // always 0
  void fillOutputData(CTolmoOutput* output) const;
  void beforeCloseFile(const std::string& suffix) override;
  // Writes the date into each new day-data file.
  void afterOpenFile(const std::string& suffix) override;
  // Empties every task's day data and resets its calculation state; the detection goes on.
  void clearDayData() override;

  int initTaskList();
  std::string get_TaskName(const std::string& countTag) const;
  // Stage 1 of the derivation for the clock's current second; appends to `result`.
  int preprocess(const CTolmoInput& input, CPulsePreprocessed& result);

  const tolmo::PulseTasks& get_Tasks() const { return m_tasks; }

 private:
  struct CycleTime {
    std::string text;  // report time of the record
    int second;        // second of the day
    tm time;
  };

  void runPulseData(const CPulsePreprocessed& values, const CycleTime& now);
  void runNozzles(const CPulsePreprocessed& values, const CycleTime& now);
  void runLines(const CPulsePreprocessed& values, const CycleTime& now);
  CPulseStored* findTask(const std::string& countTag);
  void writeDayData();
  void writeReport();

  tolmo::PulseTasks m_tasks;
  CDuhamelIntegralPulse m_duhamel;
  bool m_prepared = false;
  std::string m_reportName = "_TolmoT.tol";
  std::string m_dataName = "_TolmoT.dat";
  tm m_fileOpenTime{};  // when the day-data file was last opened
  tolmo::MeanLoopTemperature m_meanLoopTemperature;
};

#endif  // TOLMO_ENGINE_PULSATION_TPULSE_MODULE_H_
