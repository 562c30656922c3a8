// The result set of a main-circulation-pump load task: per second of the day, the load values
// recorded under their keys. Written as an int32 count and variable-length residual records
// inside the day-data block. Stream failures are not caught here: they reach the caller.
#ifndef TOLMO_ENGINE_DAYDATA_NAGR_MCP_RESIDUAL_H_
#define TOLMO_ENGINE_DAYDATA_NAGR_MCP_RESIDUAL_H_

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/daydata/TaskResult.h"

class CNagrMCPResidual {
 public:
  virtual ~CNagrMCPResidual() = default;

  bool Write(std::ostream* out) const;  // false for a null stream
  void clear() { *this = CNagrMCPResidual(); }
  std::string get_FormatString() const { return std::string(); }
  bool operator<(const CNagrMCPResidual& other) const { return m_time < other.m_time; }

  int m_time = 0;
  std::vector<std::pair<int, double>> m_pairs;  // (key, value) in the order added
};

class CNagrMCPTaskResult : public CTaskResult {
 public:
  CNagrMCPTaskResult() : CTaskResult(TaskTypeNagrMCP) {}

  // Records one keyed value at a second; true only when it joined an existing residual.
  bool add(int const& time, int const& key, double const& value);
  int add(CNagrMCPResidual const& residual);
  // Merges a batch, dropping residuals in which every load value is insignificant.
  int add(std::vector<CNagrMCPResidual> const& batch);
  // The number of values over all residuals whose second is not the last of the day.
  int get_CountResidual() const;

  bool Write(std::ostream* out) override;
  void clear() override;
  unsigned size() const override { return static_cast<unsigned>(m_residuals.size()); }
  void sort() override;
  std::unique_ptr<CTaskResult> clone() const override;
  void saveState(tolmo::StateWriter& out) const override;
  void loadState(tolmo::StateReader& in) override;

  const std::vector<CNagrMCPResidual>& get_Residuals() const { return m_residuals; }

 private:
  bool isSmall(const std::pair<int, double>& pair) const;
  // Counts the small pairs, stopping at `stop_at` when it is reached.
  int countSmall(const CNagrMCPResidual& residual, int stop_at) const;

  std::vector<CNagrMCPResidual> m_residuals;
  double m_limit0 = 5e-6;
  double m_limit1 = 0.05;
  double m_limit2 = 0.05;
  bool m_flag0 = false;
  bool m_flag1 = false;
  bool m_flag2 = false;
};

#endif  // TOLMO_ENGINE_DAYDATA_NAGR_MCP_RESIDUAL_H_
