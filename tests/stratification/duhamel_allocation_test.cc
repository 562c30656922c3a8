// Storing a sample and evaluating the Duhamel integral run once per integrator and engine cycle,
// so once the history is full neither may touch the heap. This program's operator new counts
// allocations while a test asks it to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/stratification/DuhamelIntegral.h"

namespace {

bool g_counting = false;
long g_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(DuhamelAllocationTest, FullHistoryIsEvaluatedWithoutAllocating) {
  CDuhamelIntegral integral;
  integral.InitConstant(DuhamelType2);
  for (long s = 0; s < 3000; ++s) {
    integral.addValue(s / 2, 280.0 + static_cast<double>((s * 7919) % 13));  // noisy, shared
  }
  const std::string name = "task";
  g_allocations = 0;
  g_counting = true;
  const double d = integral.Compute2(name, 1);
  g_counting = false;
  EXPECT_EQ(0, g_allocations);
  EXPECT_FALSE(std::isnan(d));
}

// Full histories sliding by one sample per call, with shared seconds, NaN samples and midnight,
// for the window lengths of the sets; every kind of change to the kept step points occurs.
TEST(DuhamelAllocationTest, SlidingFullHistoryStoresAndEvaluatesWithoutAllocating) {
  struct Case {
    const char* signal;
    double (*value)(long);
  } const cases[] = {
      {"quiet", [](long s) { return 280.0 + 0.1 * static_cast<double>(s % 7); }},
      {"noisy", [](long s) { return 280.0 + static_cast<double>((s * 7919) % 13); }},
      {"ramp", [](long s) { return 280.0 + 0.013 * static_cast<double>(s % 4000); }},
      {"steps", [](long s) { return 280.0 + 2.0 * static_cast<double>((s / 97) % 3); }},
  };
  for (TypeDuhamelIntegral type : {DuhamelType2, DuhamelType3, DuhamelType6, DuhamelType20}) {
    for (const Case& c : cases) {
      CDuhamelIntegral integral;
      integral.InitConstant(type);
      const long window = static_cast<long>(integral.get_window());
      long s = 0;
      // Starts so that the day turns while the history slides.
      const auto second = [window](long i) { return (86400 - window + i / 2) % 86400; };
      for (; s < window + 10; ++s) integral.addValue(second(s), c.value(s));
      const std::string name = "task";
      double sum = 0.0;
      g_allocations = 0;
      g_counting = true;
      for (; s < 4 * window; ++s) {
        integral.addValue(second(s), s % 101 == 0 ? std::nan("") : c.value(s));
        sum += integral.Compute2(name, 1);
      }
      g_counting = false;
      EXPECT_EQ(0, g_allocations) << "set " << type << ", " << c.signal;
      EXPECT_FALSE(std::isnan(sum));
    }
  }
}

}  // namespace
