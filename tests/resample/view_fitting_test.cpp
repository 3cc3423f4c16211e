#include "resample/view_fitting.h"

#include <gtest/gtest.h>

#include <vector>

#include "resample/bilinear_resize.h"
#include "resample/filtered_resample.h"
#include "resample/filters.h"
#include "resample/resample_test_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::pixelBytes;
using test::randomBitmap;

TEST(FitScaleTest, SmallerOfTheTwoRatios) {
  EXPECT_EQ(fitScale(536, 306, 1600, 1200), 306.0 / 1200.0);
  EXPECT_EQ(fitScale(400, 400, 100, 50), 4.0);
  EXPECT_EQ(fitScale(800, 600, 800, 600), 1.0);
}

TEST(FitScaleTest, OneWhenAnyExtentIsZero) {
  EXPECT_EQ(fitScale(0, 306, 1600, 1200), 1.0);
  EXPECT_EQ(fitScale(536, 0, 1600, 1200), 1.0);
  EXPECT_EQ(fitScale(536, 306, 0, 1200), 1.0);
  EXPECT_EQ(fitScale(536, 306, 1600, 0), 1.0);
}

TEST(ResampleBitmapTest, EachModeRunsItsEngine) {
  const Bitmap source = randomBitmap(37, 23, 5);
  for (int mode = 0; mode < kResampleModeCount; ++mode) {
    Bitmap bitmap = source;
    resampleBitmap(bitmap, mode, 19, 41);
    Bitmap expected;
    if (mode == 0) {
      expected = bilinearResize(source, 19, 41);
    } else {
      Bitmap input = source;
      expected = source;
      expected.setSize(19, 41);
      filteredResample(input, expected, filterEntry(mode).filter, filterEntry(mode).support);
    }
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format24Bit) << mode;
    EXPECT_EQ(pixelBytes(bitmap), pixelBytes(expected)) << mode;
  }
}

TEST(ResampleBitmapTest, NoModeOnlyResizesTheCanvas) {
  // The radio group can hold no item (-1): no engine, the scratch image stays.
  Bitmap bitmap = test::makeBitmap(PixelFormat::Format8Bit, 2, 2, {0, 1, 1, 0},
                                   Palette{{0, 0, 0}, {255, 0, 0}, {255, 255, 255}});
  resampleBitmap(bitmap, -1, 3, 3);
  EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format8Bit);
  ASSERT_EQ(bitmap.width(), 3);
  ASSERT_EQ(bitmap.height(), 3);
  EXPECT_EQ(bitmap.pixel(0, 0), 0x000000u);
  EXPECT_EQ(bitmap.pixel(1, 0), 0x0000FFu);
  EXPECT_EQ(bitmap.pixel(2, 0), 0xFFFFFFu);
  EXPECT_EQ(bitmap.pixel(0, 2), 0xFFFFFFu);
  EXPECT_EQ(bitmap.pixel(2, 2), 0xFFFFFFu);
}

TEST(ResampleBitmapTest, OnePixelWideOrHighWorksInEveryMode) {
  // Used to fail with the "too large" message: the scale divided by zero.
  const Bitmap source =
      test::makeBitmap(PixelFormat::Format24Bit, 5, 3, std::vector<std::uint32_t>(15, 0x405060));
  for (int mode = 0; mode < kResampleModeCount; ++mode) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 3}, {5, 1}, {1, 1}}) {
      Bitmap bitmap = source;
      resampleBitmap(bitmap, mode, w, h);
      ASSERT_EQ(bitmap.width(), w);
      ASSERT_EQ(bitmap.height(), h);
      const ColourValue c = bitmap.pixel(0, 0);
      EXPECT_NEAR(static_cast<int>(c & 0xFF), 0x60, 1) << mode;
      EXPECT_NEAR(static_cast<int>(c >> 16 & 0xFF), 0x40, 1) << mode;
    }
  }
}

TEST(ResampleBitmapTest, FailureReportsTheMessageAndLeavesTheImage) {
  for (int mode = 0; mode < kResampleModeCount; ++mode) {
    Bitmap bitmap =
        test::makeBitmap(PixelFormat::Format8Bit, 2, 1, {0, 1}, Palette{{0, 0, 0}, {9, 9, 9}});
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {1 << 20, 1 << 20}}) {
      try {
        resampleBitmap(bitmap, mode, w, h);
        FAIL() << "no error, mode " << mode;
      } catch (const ResampleError& e) {
        EXPECT_STREQ(e.what(),
                     "対象の画像サイズが大きすぎます。\r\n申し訳ありませんが縮小できません。");
      }
      EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format8Bit);
      EXPECT_EQ(bitmap.width(), 2);
      EXPECT_EQ(bitmap.pixel(1, 0), 0x090909u);
    }
  }
}

struct FitCase {
  const char* name;
  int imageWidth;
  int imageHeight;
  FitSettings settings;
  bool resampled;
  int width;
  int height;
  bool originalReplaced;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class FitToViewTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToViewTest, Fits) {
  const FitCase& c = GetParam();
  const Bitmap start = randomBitmap(c.imageWidth, c.imageHeight, 3);
  for (int mode : {0, 2}) {
    Bitmap original = start;
    Bitmap bitmap = original;
    EXPECT_EQ(fitToView(bitmap, mode, c.settings, &original), c.resampled);
    EXPECT_EQ(bitmap.width(), c.width);
    EXPECT_EQ(bitmap.height(), c.height);
    if (c.originalReplaced) {
      EXPECT_EQ(original.width(), c.width);
      EXPECT_EQ(pixelBytes(original), pixelBytes(bitmap));
    } else {
      EXPECT_EQ(pixelBytes(original), pixelBytes(start));
    }
    if (!c.resampled) {
      EXPECT_EQ(pixelBytes(bitmap), pixelBytes(start));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitToViewTest,
    ::testing::Values(
        // 1600 x 0.255 = 408.0 exactly.
        FitCase{"ReducesIntoTheArea", 1600, 1200, {536, 306, false, false}, true, 408, 306, false},
        FitCase{"ReductionReplacesTheOriginal",
                1600,
                1200,
                {536, 306, false, true},
                true,
                408,
                306,
                true},
        FitCase{"SameSizeIsLeftAlone", 536, 306, {536, 306, true, true}, false, 536, 306, false},
        FitCase{"NoEnlargingWithoutZoom", 100, 50, {400, 400, false, false}, false, 100, 50, false},
        FitCase{"EnlargesWithZoom", 100, 50, {400, 400, true, false}, true, 400, 200, false},
        FitCase{
            "EnlargingKeepsTheOriginal", 100, 50, {400, 400, true, true}, true, 400, 200, false},
        FitCase{"EmptyAreaLeavesTheImage", 100, 50, {0, 0, true, true}, false, 100, 50, false},
        // The width 1 x 0.306 would truncate to 0.
        FitCase{"ThinImageKeepsOnePixel", 1, 1000, {536, 306, false, false}, true, 1, 306, false},
        FitCase{"TruncatesTowardZero", 999, 333, {500, 500, false, false}, true, 500, 166, false}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST(FitToViewTest, WithoutAnOriginalNothingElseChanges) {
  Bitmap bitmap = randomBitmap(300, 200, 4);
  EXPECT_TRUE(fitToView(bitmap, 1, {150, 150, false, true}, nullptr));
  EXPECT_EQ(bitmap.width(), 150);
  EXPECT_EQ(bitmap.height(), 100);
}

}  // namespace
}  // namespace pixmend
