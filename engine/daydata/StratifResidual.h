// The result set of a stratification task: the moments of the day at which its stratification
// value exceeded its limit. Written as an int32 count and 28-byte residual records inside the
// day-data block; a write failure prints "Exception writing to file" and stops that write.
#ifndef TOLMO_ENGINE_DAYDATA_STRATIF_RESIDUAL_H_
#define TOLMO_ENGINE_DAYDATA_STRATIF_RESIDUAL_H_

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/daydata/TaskResult.h"

namespace tolmo {

// The second that marks an entry not counted as a residual: the last second of a day.
constexpr int kUncountedResidualSecond = 86399;

}  // namespace tolmo

class CStratifResidual {
 public:
  virtual ~CStratifResidual() = default;

  // False for a null stream or a stream failure, which is reported on `diagnostics`.
  bool Write(std::ostream* out, std::ostream& diagnostics) const;
  std::string get_FormatString() const { return std::string(); }
  bool operator<(const CStratifResidual&) const { return false; }  // no ordering key
  void clear() { *this = CStratifResidual(); }

  std::string m_text;  // carried along, never written
  int m_time = 0;
  double m_value1 = 0.0;
  double m_value2 = 0.0;
  double m_value3 = 0.0;
};

class CStratifTaskResult : public CTaskResult {
 public:
  CStratifTaskResult() : CTaskResult(TaskTypeStratification) {}

  int add(int const& time, double const& value1, double const& value2, double const& value3);
  unsigned add(CStratifResidual const& residual);
  unsigned add(std::vector<CStratifResidual> const& residuals);

  bool Write(std::ostream* out) override;
  void clear() override { m_residuals.clear(); }
  unsigned size() const override { return static_cast<unsigned>(m_residuals.size()); }
  void sort() override;
  std::unique_ptr<CTaskResult> clone() const override;
  void saveState(tolmo::StateWriter& out) const override;
  void loadState(tolmo::StateReader& in) override;
  // Residuals whose second is not the uncounted last second of the day.
  virtual int get_CountResidual() const;

  const std::vector<CStratifResidual>& get_Residuals() const { return m_residuals; }

 private:
  std::vector<CStratifResidual> m_residuals;
};

#endif  // TOLMO_ENGINE_DAYDATA_STRATIF_RESIDUAL_H_
