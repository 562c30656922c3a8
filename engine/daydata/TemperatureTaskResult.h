// The result set of a temperature task: (second, temperature) residuals, written as an int32
// count and 12-byte records inside the day-data block. A write failure prints "Exception
// writing to file temperature residual" and the write answers false.
#ifndef TOLMO_ENGINE_DAYDATA_TEMPERATURE_TASK_RESULT_H_
#define TOLMO_ENGINE_DAYDATA_TEMPERATURE_TASK_RESULT_H_

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/daydata/TaskResult.h"

class CTemperatureResidual {
 public:
  virtual ~CTemperatureResidual() = default;

  // False for a null stream or a stream failure, which is reported on `diagnostics`.
  bool Write(std::ostream* out, std::ostream& diagnostics) const;
  void clear() { *this = CTemperatureResidual(); }
  std::string get_FormatString() const { return std::string(); }
  bool operator<(const CTemperatureResidual& other) const { return m_time < other.m_time; }

  std::string m_text;  // carried along, never written
  int m_time = 0;
  double m_value = 0.0;
};

class CTemperatureTaskResult : public CTaskResult {
 public:
  CTemperatureTaskResult() : CTaskResult(TaskTypeTemperature) {}

  int add(int const& time, double const& value);
  int add(CTemperatureResidual const& residual);
  int add(std::vector<CTemperatureResidual> const& residuals);

  bool Write(std::ostream* out) override;
  void clear() override { m_residuals.clear(); }
  unsigned size() const override { return static_cast<unsigned>(m_residuals.size()); }
  void sort() override;
  std::unique_ptr<CTaskResult> clone() const override;
  void saveState(tolmo::StateWriter& out) const override;
  void loadState(tolmo::StateReader& in) override;

  const std::vector<CTemperatureResidual>& get_Residuals() const { return m_residuals; }

 private:
  std::string m_text1;  // carried along, never written
  std::string m_text2;
  std::vector<CTemperatureResidual> m_residuals;
  [[maybe_unused]] double m_parameter = 1.0;
};

#endif  // TOLMO_ENGINE_DAYDATA_TEMPERATURE_TASK_RESULT_H_
