// Reading the settings when memory runs out: a program of its own, as it replaces the global
// operator new so that one chosen allocation throws std::bad_alloc.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <streambuf>
#include <string>
#include <tuple>

#include "engine/runtime/Settings.h"
#include "tests/support/files.h"

namespace {

// Allocations left before the one that fails; negative: none fails.
long g_allocations_before_failure = -1;

}  // namespace

void* operator new(std::size_t size) {
  if (g_allocations_before_failure >= 0 && g_allocations_before_failure-- == 0) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

// GCC takes the free for a mismatch, not seeing that the operator new above is the one paired.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace tolmo {

namespace {

// An output buffer that never allocates, so that printing cannot fail or lose a line.
class FixedBuffer : public std::streambuf {
 public:
  FixedBuffer() { setp(bytes_, bytes_ + sizeof bytes_); }
  std::string text() const { return std::string(pbase(), pptr()); }

 private:
  char bytes_[4096];
};

using Values =
    std::tuple<std::string, unsigned, unsigned, unsigned, unsigned, unsigned, unsigned, unsigned>;

Values valuesOf(const CSettings& s) {
  return {s.StationPrefix, s.BlockNo,     s.EmulationMode, s.VerifyMode,
          s.AddMode,       s.SecondAngle, s.BaseFunc20,    s.Recovery};
}

// Whether the first seven of `got` are the first n of `read` followed by the last 7 - n of
// `defaults` for some n: a failure ends the sequence.
bool isReadThenDefaults(const Values& got, const Values& read, const Values& defaults) {
  const bool field_read[7] = {
      std::get<0>(got) == std::get<0>(read), std::get<1>(got) == std::get<1>(read),
      std::get<2>(got) == std::get<2>(read), std::get<3>(got) == std::get<3>(read),
      std::get<4>(got) == std::get<4>(read), std::get<5>(got) == std::get<5>(read),
      std::get<6>(got) == std::get<6>(read)};
  const bool field_default[7] = {
      std::get<0>(got) == std::get<0>(defaults), std::get<1>(got) == std::get<1>(defaults),
      std::get<2>(got) == std::get<2>(defaults), std::get<3>(got) == std::get<3>(defaults),
      std::get<4>(got) == std::get<4>(defaults), std::get<5>(got) == std::get<5>(defaults),
      std::get<6>(got) == std::get<6>(defaults)};
  int n = 0;
  while (n < 7 && field_read[n]) ++n;
  while (n < 7 && field_default[n]) ++n;
  return n == 7;
}

// Every allocation made while reading a good file fails in turn, one per read. The engine must
// go on each time with one line: the parser's failures as "out of memory: <file>, line 0" and
// the defaults; a failure in the sequence as "Bad settings: std::bad_alloc" (or, where the
// stream conversion swallows it, as the number not converting) with the values read so far;
// Recovery and then the value ranges are read after the sequence whatever the sequence gave.
TEST(SettingsOutOfMemory, EveryFailedAllocationGivesOneLineAndKeepsTheRest) {
  const std::string dir = test::makeTempDir();
  const std::string path = dir + "/settings.xml";
  std::ofstream(path, std::ios::binary)
      << "<Settings><Common><StationPrefix>kln</StationPrefix><BlockNo>3</BlockNo>"
         "<EmulationMode>1</EmulationMode><VerifyMode>1</VerifyMode><AddMode>2</AddMode>"
         "</Common><Tolmo_T><Program><SecondAngle>1</SecondAngle><BaseFunc20>0</BaseFunc20>"
         "<Recovery>0</Recovery><ValueRanges><Temperature><Min>0</Min><Max>380</Max>"
         "</Temperature></ValueRanges></Program></Tolmo_T></Settings>";
  const Values read("kln", 3, 1, 1, 2, 1, 0, 0);
  const Values defaults("brk", 1, 0, 0, 0, 0, 1, 1);
  const ValueRange range_read{0.0, 380.0};
  const ValueRange range_default{-10.0, 400.0};
  const std::string out_of_memory = "out of memory: " + path + ", line 0\n";
  const std::string bad_settings = "Bad settings: std::bad_alloc\n";
  const std::string no_conversion = "Bad data: conversion of data to type \"j\" failed\n";
  const std::string range_path = "Settings.Tolmo_T.Program.ValueRanges.Temperature";
  const std::string no_min =
      "Bad data: conversion of data to type \"d\" failed (" + range_path + ".Min)\n";
  const std::string no_max =
      "Bad data: conversion of data to type \"d\" failed (" + range_path + ".Max)\n";

  int failures = 0;
  for (long n = 0;; ++n) {
    CSettings settings;
    FixedBuffer buffer;
    std::ostream out(&buffer);
    g_allocations_before_failure = n;
    settings.initFromFile(path, out);
    const bool failed = g_allocations_before_failure < 0;
    g_allocations_before_failure = -1;
    const std::string printed = buffer.text();
    const Values got = valuesOf(settings);
    const ValueRange range = settings.ValueRanges.of(ChannelKind::kTemperature);
    if (!failed) {
      EXPECT_EQ(printed, "") << "no allocation failed";
      EXPECT_EQ(got, read) << "no allocation failed";
      EXPECT_EQ(range, range_read) << "no allocation failed";
      break;
    }
    ++failures;
    if (printed == out_of_memory) {
      EXPECT_EQ(got, defaults) << "allocation " << n;
      EXPECT_EQ(range, range_default) << "allocation " << n;
    } else if (printed == bad_settings || printed == no_conversion) {
      // In the sequence: Recovery and the ranges read after it; in reading Recovery: all seven
      // read, the ranges too; in reading the ranges: everything else read.
      EXPECT_TRUE(isReadThenDefaults(got, read, defaults)) << "allocation " << n;
      const Values all_but_recovery("kln", 3, 1, 1, 2, 1, 0, 1);
      EXPECT_TRUE(std::get<7>(got) == 0 || got == all_but_recovery) << "allocation " << n;
      EXPECT_TRUE(range == range_read || (got == read && range == range_default))
          << "allocation " << n;
    } else if (printed == no_min || printed == no_max) {
      // A bound's conversion swallowed the failure: that bound keeps its default.
      EXPECT_EQ(got, read) << "allocation " << n;
      const ValueRange expected =
          printed == no_min ? ValueRange{-10.0, 380.0} : ValueRange{0.0, 400.0};
      EXPECT_EQ(range, expected) << "allocation " << n;
    } else {
      ADD_FAILURE() << "allocation " << n << " printed: " << printed;
    }
  }
  EXPECT_GT(failures, 10);
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

}  // namespace

}  // namespace tolmo
