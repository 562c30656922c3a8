// An evaluation of the Duhamel integral runs once per integrator and engine cycle, so it must
// not touch the heap. This program's operator new counts allocations while a test asks it to.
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

}  // namespace
