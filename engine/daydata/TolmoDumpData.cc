/*
 * Manages the compact value storage of a day sample and writes samples. SampleValues keeps up to
 * two doubles inline and larger counts on the heap, and size_ decides which member of the union is
 * live.
 */
#include "engine/daydata/TolmoDumpData.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/daydata/day_file_format.h"

namespace tolmo {

void SampleValues::release() {
  // The heap pointer is live only when size_ exceeds the inline count, so only then is there
  // memory to free.
  if (size_ > kInline) delete[] heap_;
  size_ = 0;
}

// `first` may point into this object's own values.
void SampleValues::assign(const double* first, const double* last) {
  const std::size_t count = static_cast<std::size_t>(last - first);
  // The source is copied into a local buffer before release, because it may be this object's own
  // inline values or heap buffer.
  if (count <= kInline) {
    double kept[kInline] = {};
    std::copy(first, last, kept);
    release();
    std::copy(kept, kept + count, inline_);
  } else if (count == size_) {
    // A heap buffer of the same length is reused. memmove allows the source to overlap it.
    std::memmove(heap_, first, count * sizeof(double));
  } else {
    // The new buffer is filled before the old one is freed, so a source inside the old buffer is
    // still readable.
    double* heap = new double[count];
    std::copy(first, last, heap);
    release();
    heap_ = heap;
  }
  size_ = static_cast<std::uint32_t>(count);
}

void SampleValues::resize(std::size_t count) {
  std::vector<double> values(begin(), end());
  values.resize(count, 0.0);
  assign(values.data(), values.data() + values.size());
}

}  // namespace tolmo

// Emits 4 + 8 × n bytes, for example 20 bytes for two values.
bool CTolmoDataRecord::Write(std::ostream* out) const {
  if (out == nullptr) return false;
  tolmo::putInt32(*out, m_time);
  for (double value : m_values) tolmo::putDouble(*out, value);
  return true;
}

void CTolmoTask::clear() {
  // Resets the kind to TaskTypeNone as well, not just the contents.
  m_taskType = TaskTypeNone;
  m_name.clear();
  m_id = 0;
  m_valueCount = 0;
  m_textList.clear();
}
