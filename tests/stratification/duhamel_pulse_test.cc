/*
 * Tests a set of pulse integrators that maps a type and an index to a `CDuhamelIntegral` element
 * and gives each element a constant set from a boolean choice made at construction or by
 * `InitConstant`. `Compute` returns c3 times the given value, plus the element's integral, or
 * minus it for type 13. The tests cover which type and index pairs reach an element, which pairs
 * share one, how the choice picks the constants while histories stay, and that only the direct
 * term is left while a history is still filling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/stratification/duhamel_integral_pulse.h"

namespace tolmo {

namespace {

TypeDuhamelIntegral Type(int type) { return static_cast<TypeDuhamelIntegral>(type); }

// The set as the engine builds it under BaseFunc20 (not 0: true).
CDuhamelIntegralPulse MakeSet(bool base_func20) { return CDuhamelIntegralPulse(base_func20); }

// From the cases: types 6, 9, 10, 11 and 14 to 17 take any index, even -1 or 99. Types 7, 8 and 18
// to 21 take 0 to 3, and types 12 and 13 take 0 to 7. Types outside 6 to 21 reach nothing, like 0,
// 5, 22 and -6.
TEST(DuhamelPulseTest, AddressingByTypeAndIndex) {
  struct Case {
    int type;
    int index;
    bool addressed;
  } const cases[] = {
      {6, 0, true},   {6, -1, true},   {6, 99, true},  {9, 5, true},    {10, -7, true},
      {11, 8, true},  {14, 1, true},   {15, 0, true},  {16, 4, true},   {17, -1, true},
      {7, 0, true},   {7, 3, true},    {8, 3, true},   {8, 4, false},   {7, -1, false},
      {12, 0, true},  {12, 7, true},   {12, 8, false}, {12, -1, false}, {13, 7, true},
      {13, 8, false}, {18, 3, true},   {19, 0, true},  {19, 4, false},  {20, 3, true},
      {21, 2, true},  {21, -1, false}, {20, 4, false}, {0, 0, false},   {1, 0, false},
      {5, 0, false},  {22, 0, false},  {-6, 0, false},
  };
  for (const Case& c : cases) {
    CDuhamelIntegralPulse set = MakeSet(true);
    const std::string label =
        "type " + std::to_string(c.type) + ", index " + std::to_string(c.index);
    EXPECT_EQ(c.addressed, set.get_Integral(Type(c.type), c.index) != nullptr) << label;
    // A reached element starts empty, so one sample gives a history size of 1. An unreached pair
    // stores nothing and returns 0.
    EXPECT_EQ(c.addressed ? 1u : 0u, set.addValue(Type(c.type), c.index, 10, 50.0)) << label;
    if (!c.addressed) {
      EXPECT_EQ(0.0, set.Compute("task", Type(c.type), 50.0, c.index)) << label;
    }
  }
}

TEST(DuhamelPulseTest, ElementsAreSeparateAndPairsShareThem) {
  CDuhamelIntegralPulse set = MakeSet(true);
  EXPECT_EQ(1u, set.addValue(DuhamelType7, 3, 10, 50.0));
  // Type 8 at index 3 is the element type 7 at index 3 already fed, so its history now holds two
  // samples.
  EXPECT_EQ(2u, set.addValue(DuhamelType8, 3, 11, 50.0));  // the same element
  EXPECT_EQ(1u, set.addValue(DuhamelType8, 2, 11, 50.0));  // its neighbour
  EXPECT_EQ(set.get_Integral(DuhamelType7, 3), set.get_Integral(DuhamelType8, 3));
  // Types 14 and 15 ignore the index, so indices 0 and 5 reach the same element.
  EXPECT_EQ(set.get_Integral(DuhamelType14, 0), set.get_Integral(DuhamelType15, 5));
  EXPECT_EQ(set.get_Integral(DuhamelType16, 0), set.get_Integral(DuhamelType17, 0));
  EXPECT_EQ(set.get_Integral(DuhamelType18, 1), set.get_Integral(DuhamelType19, 1));
  EXPECT_EQ(set.get_Integral(DuhamelType20, 2), set.get_Integral(DuhamelType21, 2));
  // Types 12 and 13, like 9 and 10, are paired in addressing but keep separate elements.
  EXPECT_NE(set.get_Integral(DuhamelType12, 0), set.get_Integral(DuhamelType13, 0));
  EXPECT_NE(set.get_Integral(DuhamelType9, 0), set.get_Integral(DuhamelType10, 0));
  EXPECT_NE(set.get_Integral(DuhamelType12, 0), set.get_Integral(DuhamelType12, 1));
}

// With true, the pairs 7/8, 14/15, 16/17, 18/19 and 20/21 use sets 8, 14, 16, 19 and 21. With
// false they use the other member of each pair. Types 6 and 9 to 13 keep their own set either way.
TEST(DuhamelPulseTest, BaseFunc20ChoosesTheConstantSetOfEachPair) {
  struct Case {
    int type;  // addressed with index 0
    int set_base1, set_base0;
  } const cases[] = {
      {6, 6, 6},    {7, 8, 7},    {8, 8, 7},    {9, 9, 9},    {10, 10, 10}, {11, 11, 11},
      {12, 12, 12}, {13, 13, 13}, {14, 14, 15}, {15, 14, 15}, {16, 16, 17}, {17, 16, 17},
      {18, 19, 18}, {19, 19, 18}, {20, 21, 20}, {21, 21, 20},
  };
  const CDuhamelIntegralPulse base1 = MakeSet(true);
  const CDuhamelIntegralPulse base0 = MakeSet(false);
  for (const Case& c : cases) {
    EXPECT_EQ(c.set_base1, base1.get_Integral(Type(c.type), 0)->get_Type()) << c.type;
    EXPECT_EQ(c.set_base0, base0.get_Integral(Type(c.type), 0)->get_Type()) << c.type;
  }
  EXPECT_EQ(8, base1.get_Integral(DuhamelType7, 3)->get_Type());
  EXPECT_EQ(13, base1.get_Integral(DuhamelType13, 7)->get_Type());
  EXPECT_EQ(18, base0.get_Integral(DuhamelType19, 3)->get_Type());
}

// InitConstant(choice) switches the constant sets and keeps the histories; InitConstant()
// re-applies the choice given last, at construction or since.
TEST(DuhamelPulseTest, InitConstantSwitchesOrReappliesTheChoiceAndKeepsHistories) {
  CDuhamelIntegralPulse set = MakeSet(true);
  set.addValue(DuhamelType8, 0, 10, 50.0);
  set.InitConstant(false);
  const CDuhamelIntegral* element = set.get_Integral(DuhamelType7, 0);
  EXPECT_EQ(DuhamelType7, element->get_Type());
  EXPECT_EQ(169.7, element->get_tau1());
  EXPECT_EQ(1u, element->get_History().size());
  // The last choice was false, so re-applying it keeps type 7.
  set.InitConstant();
  EXPECT_EQ(DuhamelType7, element->get_Type()) << "the choice given last, not the first";
  EXPECT_EQ(DuhamelType20, set.get_Integral(DuhamelType21, 1)->get_Type());
  set.InitConstant(true);
  EXPECT_EQ(DuhamelType8, element->get_Type());
  EXPECT_EQ(1u, element->get_History().size());

  CDuhamelIntegralPulse built_without = MakeSet(false);
  // Built with false and never switched, so re-applying gives set 15 for the 14/15 pair.
  built_without.InitConstant();
  EXPECT_EQ(DuhamelType15, built_without.get_Integral(DuhamelType14, 0)->get_Type());
}

TEST(DuhamelPulseTest, EmptyOrFillingHistoryGivesTheDirectTermOnly) {
  CDuhamelIntegralPulse set = MakeSet(true);
  // An empty history adds nothing: set 6 has c3 -1.05, and -1.05 * 100.0 = -105.0.
  EXPECT_EQ(-105.0, set.Compute("task", DuhamelType6, 100.0, 0));  // -1.05 * 100
  for (long s = 1; s <= 100; ++s) {
    set.addValue(DuhamelType8, 1, s, s % 2 == 0 ? 20.0 : 80.0);
    set.addValue(DuhamelType11, 0, s, s % 2 == 0 ? 20.0 : 80.0);
  }
  // The 100 samples are under the windows of 600 (set 8) and 1200 (set 11), so no integral is
  // added.
  EXPECT_EQ(0.0, set.Compute("task", DuhamelType8, 80.0, 1));  // c3 is 0.0
  EXPECT_EQ(-2.55 * 80.0, set.Compute("task", DuhamelType11, 80.0, 0));
}

// Seconds 1 to 3000, 100.0 up to second 2990 and 110.0 from 2991: D is the term of the single
// sloped segment from 2990 to 2991 (slope 10, ends 10 and 9 s old). Type 13 subtracts it.
TEST(DuhamelPulseTest, FullHistoryAddsOrForType13SubtractsTheIntegral) {
  struct Case {
    int type;
    double c1, c2, tau1, tau2, c3;
    double sign;
  } const cases[] = {
      {12, -1.395, 3.445, 28.8, 2.0, -2.05, 1.0},
      {13, 1.95, -3.5839999999999996, 481.0, 3.32, 1.634, -1.0},
  };
  const double t = 120.0;
  for (const Case& c : cases) {
    CDuhamelIntegralPulse set = MakeSet(true);
    // 3000 samples exactly fill the window of 3000 that sets 12 and 13 both have.
    for (long s = 1; s <= 3000; ++s) set.addValue(Type(c.type), 5, s, s < 2991 ? 100.0 : 110.0);
    const double d = (c.tau1 * c.c1 * (std::exp(-9.0 / c.tau1) - std::exp(-10.0 / c.tau1)) +
                      c.c2 * c.tau2 * (std::exp(-9.0 / c.tau2) - std::exp(-10.0 / c.tau2))) *
                     10.0;
    // The integral must be well above the 1e-9 tolerance, or adding it and subtracting it could
    // not be told apart.
    ASSERT_GT(std::fabs(d), 1.0) << c.type;
    // For type 12 the expected value is -2.05 * 120.0 = -246.0 plus d. For type 13 it is 1.634 *
    // 120.0 = 196.08 minus d.
    EXPECT_NEAR(c.c3 * t + c.sign * d, set.Compute("task", Type(c.type), t, 5), 1e-9) << c.type;
  }
}

}  // namespace

}  // namespace tolmo
