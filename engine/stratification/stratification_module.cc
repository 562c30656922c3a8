#include "engine/stratification/stratification_module.h"

#include <fstream>

#include "engine/stratification/stratification_report.h"

CStratificationModule::CStratificationModule(const std::vector<std::string>& folders,
                                             CReportManager* clock)
    : CTolmoModule(folders, clock) {
  // Both day files are continued when they exist: the pulsation module writes first.
  m_textOpenMode = std::ios::out | std::ios::app;
  m_dataOpenMode = std::ios::out | std::ios::app | std::ios::binary;
  m_stratValues.initTaskList();
}

CStratificationModule::~CStratificationModule() {
  if (!m_prepared) return;
  beforeCloseFile(m_reportFileName);
  beforeCloseFile(m_dataFileName);
}

int CStratificationModule::run(const CTolmoInput& input, CTolmoOutput* output) {
  if (!m_prepared) {
    addOutputStream(m_reportFileName, false);
    addOutputStream(m_dataFileName, false);
    m_prepared = true;
  }
  checkAndUpdateOutputPath();
  m_stratValues.fillStratificationValues(input, m_clock->getSecondFromStartDay());
  m_stratValues.forEachInCycleOrder(
      [this](CStratificationInfo& task) { task.computeStrat2(m_clock); });
  fillOutputData(output);
  return 0;
}

void CStratificationModule::fillOutputData(CTolmoOutput* output) const {
  const CStratificationValues& tasks = m_stratValues;
  for (int i = 0; i < 4; ++i) {
    output->max_feedwater[i] = tasks.m_feedwater.at(i).m_maxValue;
    output->max_hot_leg[i] = tasks.m_hotLegs.at(i).m_maxValue;
    output->max_cold_leg[i] = tasks.m_coldLegs.at(i).m_maxValue;
    output->value_hot_leg[i] = tasks.m_hotLegs.at(i).m_lastValue;
    output->value_cold_leg[i] = tasks.m_coldLegs.at(i).m_lastValue;
  }
  output->max_spray = tasks.m_sprayNozzle.m_maxValue;
  output->max_surge = tasks.m_surgeLine.m_maxValue;
  output->value_surge = tasks.m_surgeLine.m_lastValue;
}

void CStratificationModule::beforeCloseFile(const std::string& suffix) {
  if (suffix == m_reportFileName) {
    writeReport();
  } else if (suffix == m_dataFileName) {
    writeDayData();
  }
}

void CStratificationModule::clearDayData() {
  m_stratValues.forEachInListOrder([](CStratificationInfo& task) {
    task.m_dayData.get_Result()->m_typeTaskCalc = CalcNoData;
    task.m_dayData.clearData();
  });
}

// Every open report file gets the same report; the day summary then starts afresh.
void CStratificationModule::writeReport() {
  const std::string report = tolmo::stratificationReport(m_stratValues);
  for (std::ofstream* stream : getOutputStreams(m_reportFileName)) {
    if (!stream->is_open()) continue;
    *stream << report << std::flush;
  }
  m_stratValues.clear_values();
}

// Only tasks calculated at least once write a block; a reader tells blocks apart by their
// kind and task number.
void CStratificationModule::writeDayData() {
  for (std::ofstream* stream : getOutputStreams(m_dataFileName)) {
    if (!stream->is_open()) continue;
    m_stratValues.forEachInListOrder([stream](const CStratificationInfo& task) {
      const TTypeTaskCalc state = task.m_dayData.get_Result()->m_typeTaskCalc;
      if (state != CalcNoData && state != CalcFailed) task.m_dayData.Write(stream);
    });
    stream->flush();
  }
}
