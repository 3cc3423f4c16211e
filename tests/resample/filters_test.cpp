/*
 * Checks the filter functions at known points, their symmetry and support, and the numbering of
 * the filter table. Two further tests compare floats exactly: the quick sine quotient against its
 * extended-precision counterpart, and Lanczos3 against a product rounded once. Filters are reached
 * either by function or through filterEntry, whose numbers start at 1.
 */
#include "resample/filters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pixmend {
namespace {

struct FilterValue {
  FilterFunction filter;
  float x;
  float expected;
  // Zero demands the exact float. 1e-7 is for values such as 8/9 that a float cannot hold;
  // neighbouring floats there are about 6e-8 apart, so one step of error passes.
  float tolerance;
};

TEST(FiltersTest, KnownValues) {
  const FilterValue cases[] = {
      {mitchellFilter, 0.0f, 8.0f / 9.0f, 1e-7f},
      {mitchellFilter, 1.0f, 1.0f / 18.0f, 1e-7f},
      {mitchellFilter, -1.0f, 1.0f / 18.0f, 1e-7f},
      {mitchellFilter, 2.0f, 0.0f, 0.0f},
      {lanczos3Filter, 0.0f, 1.0f, 0.0f},
      {lanczos3Filter, 3.0f, 0.0f, 0.0f},
      {bSplineFilter, 0.0f, 2.0f / 3.0f, 1e-7f},
      {bSplineFilter, 1.0f, 1.0f / 6.0f, 1e-7f},
      {bSplineFilter, 2.0f, 0.0f, 0.0f},
      {bellFilter, 0.0f, 0.75f, 0.0f},
      {bellFilter, 0.5f, 0.5f, 0.0f},
      {bellFilter, 1.0f, 0.125f, 0.0f},
      {bellFilter, 1.5f, 0.0f, 0.0f},
      {hermiteFilter, 0.0f, 1.0f, 0.0f},
      {hermiteFilter, 0.5f, 0.5f, 0.0f},
      {hermiteFilter, 1.0f, 0.0f, 0.0f},
      {triangleFilter, 0.25f, 0.75f, 0.0f},
      {triangleFilter, -1.0f, 0.0f, 0.0f},
      // The box holds its upper end and not its lower one.
      {boxFilter, 0.5f, 1.0f, 0.0f},
      {boxFilter, -0.5f, 0.0f, 0.0f},
      {boxFilter, 0.0f, 1.0f, 0.0f},
  };
  for (const FilterValue& c : cases) EXPECT_NEAR(c.filter(c.x), c.expected, c.tolerance) << c.x;
}

TEST(FiltersTest, LanczosSincIsTinyButNotZeroAtIntegers) {
  // pi * x is rounded to float before the sine.
  const float atOne = lanczos3Filter(1.0f);
  // The float nearest to pi is about 8.7e-8 too large, so its sine is about -8.7e-8 and the filter
  // gives roughly -2.3e-8. Code that drops taps of weight 0 therefore keeps those at distances 1
  // and 2.
  EXPECT_NE(atOne, 0.0f);
  EXPECT_LT(std::fabs(atOne), 1e-7f);
  EXPECT_NE(lanczos3Filter(2.0f), 0.0f);
  EXPECT_NE(lanczos3Filter(-2.0f), 0.0f);
}

TEST(FiltersTest, QuickSineMatchesTheExtendedOne) {
  // Every float argument Lanczos3 can see near the integers, and a dense
  // sweep of the rest of its range.
  int checked = 0;
  // From the float nearest to each multiple of pi, this walks up through 2000 adjacent floats. The
  // run from 0 skips 0 itself, where the quotient would be 0 / 0.
  for (float x = -3.0f; x <= 3.0f; x += 1.0f) {
    float v = static_cast<float>(3.141592653589793238L * x);
    for (int k = 0; k < 2000; ++k) {
      if (v != 0.0f) {
        ASSERT_EQ(sineOverArgument(v), sineOverArgumentExtended(v)) << v;
        ++checked;
      }
      v = std::nextafter(v, 100.0f);
    }
  }
  // 9.43 lies just beyond 3 * pi, about 9.4248, the largest argument Lanczos3 forms inside its
  // support.
  for (float v = -9.43f; v < 9.43f; v += 0.0001f) {
    if (v == 0.0f) continue;
    ASSERT_EQ(sineOverArgument(v), sineOverArgumentExtended(v)) << v;
  }
  // Where the quotient crosses a power of two, the floats either side of
  // the result are spaced differently.
  int crossings = 0;
  for (const double level : {0.5, 0.25, 0.125, 0.0625, -0.125, -0.0625}) {
    for (float v = 0.01f; v < 9.42f; v += 0.01f) {
      const float next = v + 0.01f;
      // A positive product means both ends lie on the same side of the level, so the interval is
      // skipped. Otherwise every float in it is compared, in both signs; between 2 and 4 an
      // interval of 0.01 holds about 42,000 floats.
      if ((std::sin(v) / v - level) * (std::sin(next) / next - level) > 0) continue;
      ++crossings;
      float w = v;
      while (w < next) {
        ASSERT_EQ(sineOverArgument(w), sineOverArgumentExtended(w)) << w;
        ASSERT_EQ(sineOverArgument(-w), sineOverArgumentExtended(-w)) << -w;
        w = std::nextafter(w, 100.0f);
        ++checked;
      }
    }
  }
  EXPECT_GE(crossings, 6);
  // The sweep in steps of 0.0001 does not count, and the runs near the integers give at most
  // 14,000, so this total depends on the crossing intervals having been walked.
  EXPECT_GT(checked, 100000);
}

TEST(FiltersTest, LanczosRoundsTheProductOfItsTwoSincsOnce) {
  // Each sinc is a float; their product is formed at extended precision and
  // rounded to float once.
  const auto sinc = [](float t) {
    if (t == 0.0f) return 1.0f;
    return sineOverArgumentExtended(
        static_cast<float>(3.141592653589793238462643383279502884L * t));
  };
  for (float x = -2.9999f; x < 3.0f; x += 0.00037f) {
    // Two 24-bit significands multiply to at most 48 bits, which long double holds exactly, so the
    // cast to float is the one rounding. Multiplying as floats and rounding at other points could
    // differ in the last bit.
    const auto expected = static_cast<float>(static_cast<long double>(sinc(x)) * sinc(x / 3.0f));
    ASSERT_EQ(lanczos3Filter(x), expected) << x;
  }
}

TEST(FiltersTest, SymmetricExceptBox) {
  // Entry 7, the box, is left out: it gives 1 at 0.5 but 0 at -0.5. The step of 1/16 is exact in
  // binary, so x and -x are true mirror points.
  for (int entry = 1; entry <= 6; ++entry) {
    const FilterEntry& e = filterEntry(entry);
    for (float x = 0.0f; x < 3.5f; x += 0.0625f)
      EXPECT_EQ(e.filter(x), e.filter(-x)) << entry << " " << x;
  }
}

TEST(FiltersTest, ZeroOutsideTheSupport) {
  for (const FilterEntry& e : filterTable()) {
    // The box still gives 1 at its upper end, 0.5, so that one point is exempt; its lower end and
    // everything tested beyond the support must be 0.
    if (e.filter != boxFilter) {
      EXPECT_EQ(e.filter(e.support), 0.0f);
    }
    EXPECT_EQ(e.filter(-e.support), 0.0f);
    EXPECT_EQ(e.filter(e.support + 0.25f), 0.0f);
    EXPECT_EQ(e.filter(-e.support - 0.25f), 0.0f);
  }
}

// Callers pick filters by number, so reordering the table would silently change which filter they
// get. Numbers run from 1 to 7, and both neighbours, 0 and 8, must throw.
TEST(FiltersTest, TableOrderAndSupports) {
  const FilterEntry expected[] = {
      {mitchellFilter, 2.0f}, {lanczos3Filter, 3.0f}, {bSplineFilter, 2.0f}, {bellFilter, 1.5f},
      {hermiteFilter, 1.0f},  {triangleFilter, 1.0f}, {boxFilter, 0.5f}};
  for (int entry = 1; entry <= kFilterCount; ++entry) {
    EXPECT_EQ(filterEntry(entry).filter, expected[entry - 1].filter) << entry;
    EXPECT_EQ(filterEntry(entry).support, expected[entry - 1].support) << entry;
  }
  EXPECT_THROW(filterEntry(0), std::out_of_range);
  EXPECT_THROW(filterEntry(8), std::out_of_range);
}

}  // namespace
}  // namespace pixmend
