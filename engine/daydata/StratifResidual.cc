/*
 * Stores and writes the residuals of a stratification task. Every add overload appends to one
 * vector, and the new size is returned. Write emits an int32 count and then 28 bytes per residual:
 * the second and three doubles. saveState and loadState carry the same vector, including each
 * residual's text, through the recovery checkpoint. A std::ios_base::failure raised while writing
 * is caught and reported on the result set's diagnostics stream.
 */
#include "engine/daydata/StratifResidual.h"

#include <algorithm>
#include <ios>

#include "engine/daydata/day_file_format.h"

namespace {

// Shared by the residual and the set, so both kinds of write failure print the same line.
void reportWriteFailure(std::ostream& diagnostics) {
  diagnostics << "Exception writing to file" << std::endl;
}

}  // namespace

// Writes 4 bytes of second and then 3 × 8 bytes of values, 28 bytes in all, with no field names or
// padding.
bool CStratifResidual::Write(std::ostream* out, std::ostream& diagnostics) const {
  if (out == nullptr) return false;
  try {
    tolmo::putInt32(*out, m_time);
    tolmo::putDouble(*out, m_value1);
    tolmo::putDouble(*out, m_value2);
    tolmo::putDouble(*out, m_value3);
  } catch (const std::ios_base::failure&) {
    reportWriteFailure(diagnostics);
    return false;
  }
  return true;
}

// The residual's text stays empty. The unsigned size from the residual overload is narrowed to int
// for callers of this form.
int CStratifTaskResult::add(int const& time, double const& value1, double const& value2,
                            double const& value3) {
  CStratifResidual residual;
  residual.m_time = time;
  residual.m_value1 = value1;
  residual.m_value2 = value2;
  residual.m_value3 = value3;
  return static_cast<int>(add(residual));
}

// Answers the size after the append, so the first add on an empty set answers 1.
unsigned CStratifTaskResult::add(CStratifResidual const& residual) {
  m_residuals.push_back(residual);
  return size();
}

unsigned CStratifTaskResult::add(std::vector<CStratifResidual> const& residuals) {
  // Copying first means that adding a set to itself doubles it: two residuals become four.
  const std::vector<CStratifResidual> copies = residuals;  // may be our own list
  m_residuals.insert(m_residuals.end(), copies.begin(), copies.end());
  return size();
}

// A failed count ends the write; a failed residual is reported by the residual and the next
// one is written. Either way the set answers true.
bool CStratifTaskResult::Write(std::ostream* out) {
  if (out == nullptr) return false;
  try {
    // The count goes out before any record, so a reader knows how many 28-byte records follow.
    tolmo::putInt32(*out, static_cast<int32_t>(m_residuals.size()));
  } catch (const std::ios_base::failure&) {
    reportWriteFailure(get_Diagnostics());
    return true;
  }
  for (const CStratifResidual& residual : m_residuals) residual.Write(out, get_Diagnostics());
  return true;
}

// Residuals have no ordering key: the order stays as it is.
void CStratifTaskResult::sort() { std::stable_sort(m_residuals.begin(), m_residuals.end()); }

std::unique_ptr<CTaskResult> CStratifTaskResult::clone() const {
  return std::make_unique<CStratifTaskResult>(*this);
}

// Counts by value, not by position. Seconds 100, 86399 and 5000 give 2.
int CStratifTaskResult::get_CountResidual() const {
  return static_cast<int>(
      std::count_if(m_residuals.begin(), m_residuals.end(), [](const CStratifResidual& residual) {
        return residual.m_time != tolmo::kUncountedResidualSecond;
      }));
}

// The field order here must match loadState exactly. The text is saved even though Write never
// emits it.
void CStratifTaskResult::saveState(tolmo::StateWriter& out) const {
  CTaskResult::saveState(out);
  out.count(m_residuals.size());
  for (const CStratifResidual& residual : m_residuals) {
    out.str(residual.m_text);
    out.i32(residual.m_time);
    out.f64(residual.m_value1);
    out.f64(residual.m_value2);
    out.f64(residual.m_value3);
  }
}

void CStratifTaskResult::loadState(tolmo::StateReader& in) {
  CTaskResult::loadState(in);
  // Replaces every residual with a default one sized from the saved count, then fills each in
  // saved order.
  m_residuals.assign(in.count(1), CStratifResidual());
  for (CStratifResidual& residual : m_residuals) {
    residual.m_text = in.str();
    residual.m_time = in.i32();
    residual.m_value1 = in.f64();
    residual.m_value2 = in.f64();
    residual.m_value3 = in.f64();
  }
}
