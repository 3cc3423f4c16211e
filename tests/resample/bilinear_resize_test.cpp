/*
 * Checks bilinearResize against exact grey levels. The expected values treat the picture as a
 * surface interpolated between pixel centres, with a result pixel taking the mean of that surface
 * over the area it covers. Table cases run through BilinearTest, while separate tests cover
 * rounding at extreme sizes, refusal of empty sizes and constant pictures. Levels go in through
 * greyBitmap and come back through blueLevels.
 */
#include "resample/bilinear_resize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "resample/resample_test_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::blueLevels;
using test::greyBitmap;

struct BilinearCase {
  const char* name;
  int sourceWidth;
  int sourceHeight;
  std::vector<int> source;
  int width;
  int height;
  std::vector<int> expected;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const BilinearCase& c, std::ostream* out) { *out << c.name; }

class BilinearTest : public ::testing::TestWithParam<BilinearCase> {};

TEST_P(BilinearTest, Resizes) {
  const BilinearCase& c = GetParam();
  const Bitmap source = greyBitmap(c.sourceWidth, c.sourceHeight, c.source);
  const Bitmap result = bilinearResize(source, c.width, c.height);
  EXPECT_EQ(result.pixelFormat(), PixelFormat::Format24Bit);
  ASSERT_EQ(result.width(), c.width);
  ASSERT_EQ(result.height(), c.height);
  EXPECT_EQ(blueLevels(result), c.expected);
}

// In TwoToFour, pixel 1 covers 0.5 to 1.0 of the source, where the surface climbs from 0 to 127.5,
// so its mean of 63.75 rounds to 64. In SameSizeSmooths, pixel 0 is flat at 10 for half its width
// and climbs to 15 over the rest: 5 + 6.25 = 11.25, giving 11. The names become test names, so
// they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BilinearTest,
    ::testing::Values(
        BilinearCase{"TwoToFour", 2, 1, {0, 255}, 4, 1, {0, 64, 191, 255}},
        // Not a plain two-pixel average (50, 228): the surface is averaged.
        BilinearCase{"FourToTwo", 4, 1, {0, 100, 200, 255}, 2, 1, {56, 221}},
        BilinearCase{"DiagonalTwoByTwoToFourByFour",
                     2,
                     2,
                     {0, 255, 255, 0},
                     4,
                     4,
                     {0, 64, 191, 255, 64, 96, 159, 191, 191, 159, 96, 64, 255, 191, 64, 0}},
        // Same size is not the identity: the surface is flat beyond the edge centres.
        BilinearCase{"SameSizeSmooths", 4, 1, {10, 20, 30, 40}, 4, 1, {11, 20, 30, 39}},
        BilinearCase{"CentreOfThreeByThreeToOne", 3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0}, 1, 1, {28}}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST(BilinearResizeTest, ExtremeEnlargementLosesALevel) {
  // The covered interval is 0.000001 short while the divisor is the full area.
  const Bitmap white = greyBitmap(1, 1, {255});
  const std::vector<int> thousand = blueLevels(bilinearResize(white, 1000, 1));
  EXPECT_EQ(thousand, std::vector<int>(1000, 255));
  // A target pixel is 1/3000 wide here, so losing 0.000001 costs 0.3 percent: 255 becomes about
  // 254.2 and rounds to 254. At 1000 the loss is 0.1 percent, and 254.7 still rounds to 255.
  const std::vector<int> threeThousand = blueLevels(bilinearResize(white, 3000, 1));
  EXPECT_EQ(threeThousand, std::vector<int>(3000, 254));
}

TEST(BilinearResizeTest, LeavesTheSourceAlone) {
  const Bitmap source =
      test::makeBitmap(PixelFormat::Format8Bit, 2, 1, {0, 1}, Palette{{0, 0, 0}, {255, 255, 255}});
  const Bitmap result = bilinearResize(source, 4, 1);
  EXPECT_EQ(source.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(blueLevels(result), (std::vector<int>{0, 64, 191, 255}));
}

TEST(BilinearResizeTest, RefusesEmptySourceAndEmptyTarget) {
  Bitmap empty;
  empty.setPixelFormat(PixelFormat::Format24Bit);
  empty.setSize(3, 0);
  try {
    bilinearResize(empty, 2, 2);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), kAssertionFailedMessage);
  }
  const Bitmap source = greyBitmap(2, 2, {1, 2, 3, 4});
  // A zero target size is reported with a different message from an empty source, on either axis.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 2}, {2, 0}}) {
    try {
      bilinearResize(source, w, h);
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), kDivisionByZeroMessage);
    }
  }
}

TEST(BilinearResizeTest, ConstantImageStaysConstant) {
  const Bitmap source = greyBitmap(17, 13, std::vector<int>(17 * 13, 77));
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{5, 3}, {17, 13}, {40, 31}, {1, 1}}) {
    EXPECT_EQ(blueLevels(bilinearResize(source, w, h)),
              std::vector<int>(static_cast<std::size_t>(w * h), 77));
  }
}

}  // namespace
}  // namespace pixmend
