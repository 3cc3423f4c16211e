/*
 * Tests the step from a requested view to a resampled picture: fitScale gives the ratio,
 * resampleBitmap runs the engine chosen by a mode number, and fitAxis and fitToView combine the
 * two. Expected pictures come from calling the engines or resampleBitmap directly at the size
 * worked out by hand, so these tests check sizes, choice of engine and what happens to the source
 * rather than the filter arithmetic.
 */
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
  // The area comes first, then the image: 536 / 1600 is 0.335 and 306 / 1200 is 0.255, so the
  // height decides. The comparison is exact, with no tolerance for rounding.
  EXPECT_EQ(fitScale(536, 306, 1600, 1200), 306.0 / 1200.0);
  EXPECT_EQ(fitScale(400, 400, 100, 50), 4.0);
  EXPECT_EQ(fitScale(800, 600, 800, 600), 1.0);
}

TEST(FitScaleTest, OneWhenAnyExtentIsZero) {
  // Each argument is zero in turn. A scale of 1 leaves the size as it is, which the empty area
  // cases of FitToViewTest rely on.
  EXPECT_EQ(fitScale(0, 306, 1600, 1200), 1.0);
  EXPECT_EQ(fitScale(536, 0, 1600, 1200), 1.0);
  EXPECT_EQ(fitScale(536, 306, 0, 1200), 1.0);
  EXPECT_EQ(fitScale(536, 306, 1600, 0), 1.0);
}

TEST(ResampleBitmapTest, EachModeRunsItsEngine) {
  // 37 x 23 to 19 x 41 reduces one axis and enlarges the other in the same call.
  const Bitmap source = randomBitmap(37, 23, 5);
  for (int mode = 0; mode < kResampleModeCount; ++mode) {
    Bitmap bitmap = source;
    resampleBitmap(bitmap, mode, 19, 41);
    Bitmap expected;
    // Mode 0 is the bilinear engine; every higher mode is the filter entry of the same number, so
    // reordering the entries changes what a mode means.
    if (mode == 0) {
      expected = bilinearResize(source, 19, 41);
    } else {
      Bitmap input = source;
      // The filtered engine writes into a bitmap that already has the wanted size. It also takes
      // its source as a changeable reference, hence the separate input copy.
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
  // The old 2 x 2 pixels stay at the top left, and the added column and row read white. Colour
  // values hold red in the lowest byte, so the red palette entry reads 0x0000FF.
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
    // One column, one row and a single pixel: each takes at least one axis down to an extent of 1.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 3}, {5, 1}, {1, 1}}) {
      Bitmap bitmap = source;
      resampleBitmap(bitmap, mode, w, h);
      ASSERT_EQ(bitmap.width(), w);
      ASSERT_EQ(bitmap.height(), h);
      const ColourValue c = bitmap.pixel(0, 0);
      // A picture of one colour should keep it, but filter weights need not add up to exactly one,
      // so a level may be off by one.
      EXPECT_NEAR(static_cast<int>(c & 0xFF), 0x60, 1) << mode;
      EXPECT_NEAR(static_cast<int>(c >> 16 & 0xFF), 0x40, 1) << mode;
    }
  }
}

TEST(ResampleBitmapTest, FailureReportsTheMessageAndLeavesTheImage) {
  for (int mode = 0; mode < kResampleModeCount; ++mode) {
    // The bitmap is made once per mode and goes through all three failures, so each call also
    // depends on the one before having left it intact. An 8-bit picture would show a conversion to
    // the engines' 24-bit format that was not undone.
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

// One picture, target and area with the outcome expected. The flag resampled says whether new
// pixels are made or the source's are shared, and reduced is the expected value of
// Fitted::reduced; the two are independent, as an enlargement is resampled but not reduced.
struct FitCase {
  const char* name;
  int imageWidth;
  int imageHeight;
  FitTarget target;
  int areaWidth;
  int areaHeight;
  bool resampled;
  int width;
  int height;
  bool reduced;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of FitCase;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class FitToViewTest : public ::testing::TestWithParam<FitCase> {};

// Each fit is the engine's picture at the size the target gives, or the
// source itself (its pixels shared) when nothing needs resampling.
TEST_P(FitToViewTest, Fits) {
  const FitCase& c = GetParam();
  const Bitmap source = randomBitmap(c.imageWidth, c.imageHeight, 3);
  // Taken before any fit, to show at the end of each round that the source was not written to.
  const std::vector<std::uint8_t> sourceBytes = pixelBytes(source);
  // One bilinear and one filtered mode are enough here, since the size does not depend on the
  // engine.
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    const Fitted fitted = fitAxis(source, mode, c.target, c.areaWidth, c.areaHeight);
    EXPECT_EQ(fitted.image.width(), c.width);
    EXPECT_EQ(fitted.image.height(), c.height);
    EXPECT_EQ(fitted.reduced, c.reduced);
    if (c.resampled) {
      Bitmap expected = source;
      // Resampling a copy at the expected size must give the same bytes, so the fit may add no
      // processing of its own.
      resampleBitmap(expected, mode, c.width, c.height);
      EXPECT_EQ(pixelBytes(fitted.image), pixelBytes(expected));
    } else {
      EXPECT_TRUE(fitted.image.sharesPixelsWith(source));
    }
    EXPECT_EQ(pixelBytes(source), sourceBytes);
    // The view's fit is the area's, enlarging with zoom only.
    if (c.target == FitTarget::Area || c.target == FitTarget::AreaEnlarging) {
      // The last argument is the zoom switch: true corresponds to AreaEnlarging and false to Area.
      // The Width and Height targets have no counterpart in fitToView.
      const Fitted view =
          fitToView(source, mode, c.areaWidth, c.areaHeight, c.target == FitTarget::AreaEnlarging);
      EXPECT_EQ(pixelBytes(view.image), pixelBytes(fitted.image));
      EXPECT_EQ(view.reduced, fitted.reduced);
    }
  }
}

// The side not fitted is scaled and truncated, but never below 1: 400 x 100 at width 150 has the
// scale 0.375, and 37.5 becomes 37. For 100 x 50 in an area of height 0 the height becomes 1 and
// the width 100 / 50 = 2. The names become part of the test names, so they must be unique and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitToViewTest,
    ::testing::Values(
        // 1600 x 0.255 = 408.0 exactly.
        FitCase{"ReducesIntoTheArea", 1600, 1200, FitTarget::Area, 536, 306, true, 408, 306, true},
        // A reduction is one whatever the zoom: the caller may keep it as the original.
        FitCase{"ReductionReplacesTheOriginal", 1600, 1200, FitTarget::AreaEnlarging, 536, 306,
                true, 408, 306, true},
        FitCase{"SameSizeIsLeftAlone", 536, 306, FitTarget::AreaEnlarging, 536, 306, false, 536,
                306, false},
        FitCase{"NoEnlargingWithoutZoom", 100, 50, FitTarget::Area, 400, 400, false, 100, 50,
                false},
        FitCase{"EnlargesWithZoom", 100, 50, FitTarget::AreaEnlarging, 400, 400, true, 400, 200,
                false},
        FitCase{"EnlargingKeepsTheOriginal", 50, 100, FitTarget::AreaEnlarging, 400, 400, true, 200,
                400, false},
        FitCase{"EmptyAreaLeavesTheImage", 100, 50, FitTarget::AreaEnlarging, 0, 0, false, 100, 50,
                false},
        // The width 1 x 0.306 would truncate to 0; the height still shrinks.
        FitCase{"ThinImageKeepsOnePixel", 1, 1000, FitTarget::Area, 536, 306, true, 1, 306, true},
        FitCase{"TruncatesTowardZero", 999, 333, FitTarget::Area, 500, 500, true, 500, 166, true},
        // Width and height fill their extent, enlarging or not; each counts
        // as a reduction only when the picture gets narrower.
        FitCase{"WidthEnlarges", 100, 50, FitTarget::Width, 536, 306, true, 536, 268, false},
        FitCase{"WidthReduces", 400, 100, FitTarget::Width, 150, 100, true, 150, 37, true},
        FitCase{"WidthOfTheSameSizeStillResamples", 40, 30, FitTarget::Width, 40, 30, true, 40, 30,
                false},
        FitCase{"HeightEnlarges", 100, 50, FitTarget::Height, 536, 306, true, 612, 306, false},
        FitCase{"HeightReduces", 400, 100, FitTarget::Height, 150, 50, true, 200, 50, true},
        FitCase{"HeightOfAOnePixelWideImageIsNoReduction", 1, 1000, FitTarget::Height, 536, 306,
                true, 1, 306, false},
        // An empty area keeps one pixel across the axis fitted.
        FitCase{"WidthOfAnEmptyAreaIsOnePixel", 100, 50, FitTarget::Width, 0, 0, true, 1, 1, true},
        FitCase{"HeightOfAnEmptyAreaIsOnePixel", 100, 50, FitTarget::Height, 0, 0, true, 2, 1,
                true}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST(FitToViewTest, KeepsAlphaInEveryMode) {
  const Bitmap source = test::randomRgbaBitmap(90, 60, 3);
  for (int mode = 0; mode < kResampleModeCount; ++mode) {
    // 90 x 60 in a 30 x 30 area is limited by the width: the scale is one third and the height
    // becomes 20.
    const Fitted fitted = fitToView(source, mode, 30, 30, false);
    Bitmap expected = source;
    resampleBitmap(expected, mode, 30, 20);
    EXPECT_TRUE(fitted.reduced);
    // Checked before the bytes, because a lost alpha channel would change the bytes per pixel and
    // make that comparison unreadable.
    ASSERT_EQ(fitted.image.pixelFormat(), PixelFormat::Format32BitAlpha) << mode;
    EXPECT_EQ(pixelBytes(fitted.image), pixelBytes(expected)) << mode;
  }
}

TEST(FitToViewTest, WithoutAnOriginalNothingElseChanges) {
  // The fit returns its picture; the source, which may be a document's
  // original, keeps its size and pixels.
  const Bitmap source = randomBitmap(300, 200, 4);
  const std::vector<std::uint8_t> bytes = pixelBytes(source);
  // The ratios are 150 / 300 = 0.5 and 150 / 200 = 0.75; the smaller one gives 150 x 100.
  const Fitted fitted = fitToView(source, 1, 150, 150, false);
  EXPECT_EQ(fitted.image.width(), 150);
  EXPECT_EQ(fitted.image.height(), 100);
  EXPECT_TRUE(fitted.reduced);
  // A resampled picture has pixels of its own, so drawing into it later cannot reach the source.
  EXPECT_FALSE(fitted.image.sharesPixelsWith(source));
  EXPECT_EQ(source.width(), 300);
  EXPECT_EQ(pixelBytes(source), bytes);
}

}  // namespace
}  // namespace pixmend
