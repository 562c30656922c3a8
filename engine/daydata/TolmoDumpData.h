// A task's identity (kind, number, title, values per sample) and one sample of its day series
// (second of the day and values). A sample writes itself as int32 second followed by its
// values as doubles; a null stream writes nothing and answers false.
#ifndef TOLMO_ENGINE_DAYDATA_TOLMO_DUMP_DATA_H_
#define TOLMO_ENGINE_DAYDATA_TOLMO_DUMP_DATA_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/daydata/TaskResult.h"

namespace tolmo {

// The values of one day sample: up to two kept in the sample itself, more on the heap. A day
// holds hundreds of thousands of samples of two values each, so a sample takes 32 bytes, not
// the 72 of a second and a vector with its own allocation.
class SampleValues {
 public:
  SampleValues() = default;
  SampleValues(const double* values, std::size_t count) { assign(values, values + count); }
  SampleValues(const SampleValues& other) { assign(other.begin(), other.end()); }
  SampleValues& operator=(const SampleValues& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  ~SampleValues() { release(); }

  void assign(const double* first, const double* last);
  // New values are 0.0.
  void resize(std::size_t count);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const double* begin() const { return data(); }
  const double* end() const { return data() + size_; }
  double* begin() { return data(); }
  double* end() { return data() + size_; }
  const double* data() const { return size_ <= kInline ? inline_ : heap_; }
  double* data() { return size_ <= kInline ? inline_ : heap_; }
  double operator[](std::size_t i) const { return data()[i]; }
  double& operator[](std::size_t i) { return data()[i]; }

 private:
  static constexpr std::size_t kInline = 2;
  void release();

  std::uint32_t size_ = 0;
  union {
    double inline_[kInline];
    double* heap_;
  };
};

}  // namespace tolmo

class CTolmoDataRecord {
 public:
  CTolmoDataRecord() = default;
  CTolmoDataRecord(int time, const std::vector<double>& values)
      : m_time(time), m_values(values.data(), values.size()) {}

  bool Write(std::ostream* out) const;
  // The values as a vector, for whoever compares or keeps them.
  std::vector<double> values() const {
    return std::vector<double>(m_values.begin(), m_values.end());
  }

  std::int32_t m_time = 0;  // second of the day
  tolmo::SampleValues m_values;
};

static_assert(sizeof(CTolmoDataRecord) == 32, "a day sample of two values takes 32 bytes");

class CTolmoTask {
 public:
  explicit CTolmoTask(TolmoTaskType type) : m_taskType(type) {}
  virtual ~CTolmoTask() = default;
  CTolmoTask(const CTolmoTask&) = default;
  CTolmoTask& operator=(const CTolmoTask&) = default;

  // Back to no task: kind 0, no title, number 0, no values, no texts.
  virtual void clear();
  virtual bool Write(std::ostream* out) const = 0;

  // Tasks are the same task when kind and number agree.
  bool operator==(const CTolmoTask& other) const {
    return m_taskType == other.m_taskType && m_id == other.m_id;
  }

  std::string m_name;  // title in the day report
  int m_id = 0;        // number, unique within the kind
  int m_valueCount = 0;
  std::vector<std::string> m_textList;
  TolmoTaskType m_taskType;
};

#endif  // TOLMO_ENGINE_DAYDATA_TOLMO_DUMP_DATA_H_
