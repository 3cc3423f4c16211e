/*
 * Checks filteredResample, which fills a destination bitmap whose size sets the scale, and
 * AxisTaps, which lists the source pixels and weights behind the pixels of one axis. Filters and
 * their supports come from filterEntry by number, and the two must be passed together. Single rows
 * pin exact levels, tap lists are examined directly, and whole pictures check level keeping,
 * refusals and the conversion of both bitmaps.
 */
#include "resample/filtered_resample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "resample/filters.h"
#include "resample/resample_test_support.h"
#include "resample/tap_list.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::blueLevels;
using test::greyBitmap;

struct FilterCase {
  const char* name;
  // Number passed to filterEntry, counted from 1; 4 is the Bell filter with support 1.5.
  int entry;
  std::vector<int> row;
  int width;
  std::vector<int> expected;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class FilteredRowTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilteredRowTest, ResamplesOneRow) {
  const FilterCase& c = GetParam();
  // Neither bitmap can be const, because filteredResample converts both to 24 bits in place.
  Bitmap source = greyBitmap(static_cast<int>(c.row.size()), 1, c.row);
  Bitmap destination =
      greyBitmap(c.width, 1, std::vector<int>(static_cast<std::size_t>(c.width), 0));
  const FilterEntry& entry = filterEntry(c.entry);
  filteredResample(source, destination, entry.filter, entry.support);
  EXPECT_EQ(blueLevels(destination), c.expected);
}

// The two ends reflect differently. In BellEnlargesTwoToFour, the tap left of pixel 0 reads pixel
// 1, so the first level is (0.125 + 0.125) * 255 = 63.75, or 64. The tap beyond the right end
// reads the last pixel again, so the last level is (0.75 + 0.125) * 255 = 223.
// MitchellSameSizeAtEnd shows the same: 2/18 of 255 is 28 on the left, 1/18 is 14 on the right.
INSTANTIATE_TEST_SUITE_P(
    Rows, FilteredRowTest,
    ::testing::Values(
        // Scale 3: the reflected tap at j = -1 (weight 0.125) reads pixel 1.
        FilterCase{"BellEnlargesTwoToFour", 4, {0, 255}, 4, {64, 92, 166, 223}},
        // Same size is not the identity: weights 1/18, 8/9, 1/18.
        FilterCase{
            "MitchellSameSizeSpreads", 1, {0, 0, 0, 255, 0, 0, 0}, 7, {0, 0, 14, 227, 14, 0, 0}},
        FilterCase{
            "BSplineSameSizeSpreads", 3, {0, 0, 0, 255, 0, 0, 0}, 7, {0, 0, 42, 170, 42, 0, 0}},
        // Next to an end the reflection puts a second tap on the same pixel.
        FilterCase{"MitchellSameSizeAtEnd", 1, {0, 255, 0}, 3, {28, 227, 14}},
        // Taps at integer distances are tiny, not 0.
        FilterCase{
            "Lanczos3SameSizeUnchanged", 2, {0, 0, 0, 255, 0, 0, 0}, 7, {0, 0, 0, 255, 0, 0, 0}},
        FilterCase{"Lanczos3SameSizeUnchangedRamp",
                   2,
                   {3, 80, 17, 255, 254, 0, 128, 9},
                   8,
                   {3, 80, 17, 255, 254, 0, 128, 9}},
        // A single destination pixel sits on the middle of the source.
        FilterCase{
            "MitchellToOnePixel", 1, {200, 200, 200, 200, 200, 200, 200, 200, 200}, 1, {200}},
        FilterCase{"Lanczos3ToOnePixel", 2, {90, 90, 90, 90}, 1, {90}},
        FilterCase{"BoxToOnePixel", 7, {10, 10, 10, 10, 10}, 1, {10}}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// The scale is (5 - 1) / (9 - 1) = 0.5, so destination pixel 2 is centred on source pixel 4 and
// the support of 2 stretches to 4 source pixels. A weight is the filter at the scaled distance
// times the scale: 8/9 * 0.5 = 0.444 at the centre, 1/18 * 0.5 = 0.0278 two pixels away. Pixels 0
// and 8 lie exactly at the support, where the filter is 0, and get no tap.
TEST(FilteredResampleTest, ReductionNineToFiveMitchellTaps) {
  const AxisTaps taps(9, 5, filterEntry(1));
  const auto list = taps.list(2);
  const std::vector<int> indices = {1, 2, 3, 4, 5, 6, 7};
  const std::vector<float> weights = {-0.0174f, 0.0278f, 0.267f, 0.444f, 0.267f, 0.0278f, -0.0174f};
  ASSERT_EQ(list.size(), indices.size());
  for (std::size_t k = 0; k < list.size(); ++k) {
    EXPECT_EQ(list[k].index, indices[k]) << k;
    EXPECT_NEAR(list[k].weight, weights[k], 0.0005f) << k;
  }
}

TEST(FilteredResampleTest, NegativeSumIsClampedToZero) {
  // Only the two negative taps of destination pixel 2 (source 1 and 7) see light.
  Bitmap source = greyBitmap(9, 1, {0, 255, 0, 0, 0, 0, 0, 255, 0});
  // The sum for pixel 2 is 2 * -0.0174 * 255, about -8.9, which would wrap to a bright level if it
  // were stored in a byte unclamped. The starting level of 9 shows that the 0 was really written.
  Bitmap destination = greyBitmap(5, 1, {9, 9, 9, 9, 9});
  filteredResample(source, destination, mitchellFilter, 2.0f);
  EXPECT_EQ(blueLevels(destination)[2], 0);
}

// From 40 pixels to 2 the scale is 1/39, so Lanczos3 reaches 3 * 39 = 117 source pixels to either
// side. An index of -117 reflects to 117, still past the last pixel, 39, and has to be reflected
// again. Indices must end up in 0 to from - 1, since they address source pixels, and taps of
// weight 0 must not be listed.
TEST(FilteredResampleTest, TapsStayInsideTinySources) {
  // A reach wider than the source: one reflection is not enough.
  for (int entry = 1; entry <= kFilterCount; ++entry) {
    for (const auto& [from, to] :
         std::vector<std::pair<int, int>>{{1, 5}, {2, 9}, {2, 1}, {40, 2}, {40, 3}, {7, 1}}) {
      const AxisTaps taps(from, to, filterEntry(entry));
      for (const Tap& tap : taps.taps()) {
        EXPECT_GE(tap.index, 0) << entry << ": " << from << " to " << to;
        EXPECT_LT(tap.index, from) << entry << ": " << from << " to " << to;
        EXPECT_NE(tap.weight, 0.0f);
      }
    }
  }
}

TEST(FilteredResampleTest, UniformImageToOnePixelLineKeepsItsLevel) {
  // One destination pixel on an axis used to divide by zero. The other axis
  // keeps its size: reductions with Box and Triangle do not keep a level.
  for (int entry = 1; entry <= kFilterCount; ++entry) {
    for (const auto& [w, h, tw, th] : std::vector<std::array<int, 4>>{
             {57, 33, 1, 33}, {33, 57, 33, 1}, {6, 5, 1, 1}, {2, 2, 1, 1}, {1, 9, 1, 1}}) {
      Bitmap source = greyBitmap(w, h, std::vector<int>(static_cast<std::size_t>(w * h), 137));
      Bitmap destination =
          greyBitmap(tw, th, std::vector<int>(static_cast<std::size_t>(tw * th), 0));
      const FilterEntry& e = filterEntry(entry);
      filteredResample(source, destination, e.filter, e.support);
      // A tolerance of 1 leaves room for rounding and for weights that do not sum exactly to one.
      for (int level : blueLevels(destination)) {
        EXPECT_NEAR(level, 137, 1)
            << "entry " << entry << ", " << w << "x" << h << " to " << tw << "x" << th;
      }
    }
  }
}

// The size check has to come before the conversion to 24 bits; otherwise a refused call would
// already have changed the formats of the caller's bitmaps.
TEST(FilteredResampleTest, RefusesEmptySourceAndLeavesBothAlone) {
  Bitmap source;
  source.setPixelFormat(PixelFormat::Format8Bit);
  source.setSize(0, 5);
  Bitmap destination = test::makeBitmap(PixelFormat::Format32Bit, 2, 1, {0x123456, 0x654321});
  try {
    filteredResample(source, destination, mitchellFilter, 2.0f);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), kSourceTooSmallMessage);
  }
  EXPECT_EQ(source.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(destination.pixelFormat(), PixelFormat::Format32Bit);
  EXPECT_EQ(destination.pixel(1, 0), 0x654321u);
}

// The destination has a width but no rows, so checking one dimension is not enough.
TEST(FilteredResampleTest, RefusesEmptyDestination) {
  Bitmap source = greyBitmap(2, 2, {1, 2, 3, 4});
  Bitmap destination;
  destination.setPixelFormat(PixelFormat::Format24Bit);
  destination.setSize(3, 0);
  EXPECT_THROW(filteredResample(source, destination, bellFilter, 1.5f), Error);
}

// The source changes format too, so a caller that still needs its palette layout must pass a copy.
// The destination keeps its size, because that is how the target size is given.
TEST(FilteredResampleTest, ConvertsBothToTwentyFourBits) {
  Bitmap source = test::makeBitmap(PixelFormat::Format8Bit, 3, 2, {0, 1, 0, 1, 0, 1},
                                   Palette{{0, 0, 0}, {255, 255, 255}});
  Bitmap destination;
  destination.setPixelFormat(PixelFormat::Format4Bit);
  destination.setSize(5, 4);
  filteredResample(source, destination, lanczos3Filter, 3.0f);
  EXPECT_EQ(source.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(destination.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(destination.width(), 5);
  EXPECT_EQ(destination.height(), 4);
}

TEST(FilteredResampleTest, ConstantImageStaysNearlyConstantInEveryMode) {
  // The weights are not normalised, so a level may move a little.
  for (int entry = 1; entry <= 4; ++entry) {
    for (const auto& [tw, th] : std::vector<std::pair<int, int>>{{13, 9}, {50, 41}, {25, 19}}) {
      Bitmap source = greyBitmap(25, 19, std::vector<int>(25 * 19, 180));
      Bitmap destination =
          greyBitmap(tw, th, std::vector<int>(static_cast<std::size_t>(tw * th), 0));
      const FilterEntry& e = filterEntry(entry);
      filteredResample(source, destination, e.filter, e.support);
      for (int level : blueLevels(destination)) ASSERT_NEAR(level, 180, 2) << "entry " << entry;
    }
  }
}

}  // namespace
}  // namespace pixmend
