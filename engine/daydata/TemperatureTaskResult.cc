/*
 * Stores and writes the (second, temperature) residuals of a temperature task. The add overloads
 * append to one vector and answer its size as int. Write emits an int32 count and then 12 bytes
 * per residual: the second and one double. It stops at the first residual that fails. sort orders
 * residuals by second. saveState and loadState also carry the set's two texts and its parameter,
 * even though Write emits neither.
 */
#include "engine/daydata/TemperatureTaskResult.h"

#include <algorithm>
#include <ios>

#include "engine/daydata/day_file_format.h"

namespace {

void reportWriteFailure(std::ostream& diagnostics) {
  diagnostics << "Exception writing to file temperature residual" << std::endl;
}

}  // namespace

// Layout is a 4-byte second followed by an 8-byte value.
bool CTemperatureResidual::Write(std::ostream* out, std::ostream& diagnostics) const {
  if (out == nullptr) return false;
  try {
    tolmo::putInt32(*out, m_time);
    tolmo::putDouble(*out, m_value);
  } catch (const std::ios_base::failure&) {
    reportWriteFailure(diagnostics);
    return false;
  }
  return true;
}

int CTemperatureTaskResult::add(int const& time, double const& value) {
  CTemperatureResidual residual;
  residual.m_time = time;
  residual.m_value = value;
  // Forwards to the single-residual overload, so the answer is the new size.
  return add(residual);
}

int CTemperatureTaskResult::add(CTemperatureResidual const& residual) {
  m_residuals.push_back(residual);
  return static_cast<int>(m_residuals.size());
}

int CTemperatureTaskResult::add(std::vector<CTemperatureResidual> const& residuals) {
  // Adding the set to itself doubles it, for example from 3 to 6 entries.
  const std::vector<CTemperatureResidual> copies = residuals;  // may be our own list
  m_residuals.insert(m_residuals.end(), copies.begin(), copies.end());
  return static_cast<int>(m_residuals.size());
}

bool CTemperatureTaskResult::Write(std::ostream* out) {
  if (out == nullptr) return false;
  try {
    tolmo::putInt32(*out, static_cast<int32_t>(m_residuals.size()));
  } catch (const std::ios_base::failure&) {
    reportWriteFailure(get_Diagnostics());
    // If the count fails, no record follows.
    return false;
  }
  for (const CTemperatureResidual& residual : m_residuals) {
    // Unlike the stratification set, a failed residual ends the write and the set answers false.
    // Residuals already written stay in the stream.
    if (!residual.Write(out, get_Diagnostics())) return false;
  }
  return true;
}

// Uses CTemperatureResidual::operator<, so residuals end up in ascending second. Residuals with
// equal seconds may change their relative order.
void CTemperatureTaskResult::sort() { std::sort(m_residuals.begin(), m_residuals.end()); }

std::unique_ptr<CTaskResult> CTemperatureTaskResult::clone() const {
  return std::make_unique<CTemperatureTaskResult>(*this);
}

// The order is base state, texts, parameter, count, then residuals, and loadState reads in that
// same order.
void CTemperatureTaskResult::saveState(tolmo::StateWriter& out) const {
  CTaskResult::saveState(out);
  out.str(m_text1);
  out.str(m_text2);
  out.f64(m_parameter);
  out.count(m_residuals.size());
  for (const CTemperatureResidual& residual : m_residuals) {
    out.str(residual.m_text);
    out.i32(residual.m_time);
    out.f64(residual.m_value);
  }
}

void CTemperatureTaskResult::loadState(tolmo::StateReader& in) {
  CTaskResult::loadState(in);
  m_text1 = in.str();
  m_text2 = in.str();
  m_parameter = in.f64();
  m_residuals.assign(in.count(1), CTemperatureResidual());
  for (CTemperatureResidual& residual : m_residuals) {
    residual.m_text = in.str();
    residual.m_time = in.i32();
    residual.m_value = in.f64();
  }
}
