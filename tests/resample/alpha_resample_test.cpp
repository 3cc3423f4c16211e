// Resampling pictures with alpha in every mode: colour weighted by alpha,
// alpha filtered as a grey level, opaque pictures as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/bitmap.h"
#include "resample/resample_bitmap.h"
#include "resample/resample_test_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::blueLevels;
using test::greyBitmap;
using test::makeBitmap;
using test::makeRgbaBitmap;
using test::pixelBytes;
using test::randomBitmap;
using test::randomBytes;
using test::randomRgbaBitmap;

struct ResizeCase {
  const char* name;
  int sourceWidth;
  int sourceHeight;
  int width;
  int height;
};

const ResizeCase kResizes[] = {
    {"Reduce", 61, 47, 23, 17},
    {"Enlarge", 19, 13, 57, 41},
    {"WiderAndShorter", 29, 37, 71, 11},
};

Bitmap resampled(const Bitmap& source, int mode, int width, int height) {
  Bitmap result = source;
  resampleBitmap(result, mode, width, height);
  return result;
}

std::vector<int> alphaLevels(const Bitmap& bitmap) {
  std::vector<int> levels;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) levels.push_back(bitmap.alphaAt(x, y));
  }
  return levels;
}

// A red disc with a soft edge on a fully transparent green background: the
// green must not show through anywhere the result is not transparent.
Bitmap redDiscOnTransparentGreen(int width, int height) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = (x - width / 2.0) / (width / 3.0);
      const double dy = (y - height / 2.0) / (height / 3.0);
      const double d = dx * dx + dy * dy;
      const int alpha = d < 0.6 ? 255 : d < 1.0 ? static_cast<int>((1.0 - d) / 0.4 * 255) : 0;
      if (alpha > 0) {
        rgba.insert(rgba.end(), {255, 0, 0, static_cast<std::uint8_t>(alpha)});
      } else {
        rgba.insert(rgba.end(), {0, 255, 0, 0});
      }
    }
  }
  return makeRgbaBitmap(width, height, rgba);
}

TEST(AlphaResampleTest, TransparentColourDoesNotBleedInAnyMode) {
  for (const ResizeCase& size : kResizes) {
    const Bitmap source = redDiscOnTransparentGreen(size.sourceWidth, size.sourceHeight);
    for (int mode = 0; mode < kResampleModeCount; ++mode) {
      const Bitmap result = resampled(source, mode, size.width, size.height);
      ASSERT_EQ(result.pixelFormat(), PixelFormat::Format32BitAlpha) << size.name << mode;
      const std::vector<std::uint8_t> rgba = test::rgbaPixels(result);
      int shown = 0;
      int partly = 0;
      for (std::size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i + 3] == 0) continue;
        ++shown;
        if (rgba[i + 3] < 255) ++partly;
        ASSERT_LE(rgba[i + 1], 2) << size.name << ", mode " << mode << ", pixel " << i / 4
                                  << ", alpha " << int{rgba[i + 3]};
        if (rgba[i + 3] >= 128) {
          EXPECT_GE(rgba[i], 240) << size.name << ", mode " << mode;
        }
      }
      // The disc is there, with an edge that is neither opaque nor clear.
      EXPECT_GT(shown, size.width * size.height / 5) << size.name << ", mode " << mode;
      EXPECT_GT(partly, 4) << size.name << ", mode " << mode;
    }
  }
}

TEST(AlphaResampleTest, AlphaIsResampledAsAGreyPictureInEveryMode) {
  std::uint32_t seed = 40;
  for (const ResizeCase& size : kResizes) {
    const Bitmap source = randomRgbaBitmap(size.sourceWidth, size.sourceHeight, seed++);
    const std::vector<int> alpha = alphaLevels(source);
    const Bitmap grey = greyBitmap(size.sourceWidth, size.sourceHeight, alpha);
    for (int mode = 0; mode < kResampleModeCount; ++mode) {
      const Bitmap result = resampled(source, mode, size.width, size.height);
      const Bitmap greyResult = resampled(grey, mode, size.width, size.height);
      ASSERT_EQ(greyResult.pixelFormat(), PixelFormat::Format24Bit);
      EXPECT_EQ(alphaLevels(result), blueLevels(greyResult)) << size.name << ", mode " << mode;
    }
  }
}

TEST(AlphaResampleTest, OpaqueAlphaPictureGivesTheColoursOfThe24BitResize) {
  std::uint32_t seed = 70;
  for (const ResizeCase& size : kResizes) {
    const Bitmap opaque = randomBitmap(size.sourceWidth, size.sourceHeight, seed++);
    Bitmap withAlpha = opaque;
    withAlpha.setPixelFormat(PixelFormat::Format32BitAlpha);
    for (int mode = 0; mode < kResampleModeCount; ++mode) {
      const Bitmap expected = resampled(opaque, mode, size.width, size.height);
      ASSERT_EQ(expected.pixelFormat(), PixelFormat::Format24Bit);
      const Bitmap result = resampled(withAlpha, mode, size.width, size.height);
      ASSERT_EQ(result.pixelFormat(), PixelFormat::Format32BitAlpha);
      // Filters whose weights do not sum to one leave an opaque area with
      // alpha a little below 255 (as a grey picture); its colour is still
      // the colour of the picture without alpha.
      EXPECT_EQ(test::rgbPixels(result), test::rgbPixels(expected))
          << size.name << ", mode " << mode;
    }
  }
}

// An indexed picture keeps its transparency in the palette; it is resampled
// as the same picture in the alpha layout. With every entry opaque it takes
// the path of any opaque picture.
TEST(AlphaResampleTest, IndexedPictureWithPaletteAlphaIsResampledWithItsAlpha) {
  const std::vector<std::uint8_t> indices = randomBytes(33 * 21, 5);
  std::vector<std::uint32_t> pixels(indices.begin(), indices.end());
  Palette palette;
  for (int i = 0; i < 256; ++i) {
    PaletteEntry entry;
    entry.red = static_cast<std::uint8_t>(i);
    entry.green = static_cast<std::uint8_t>(255 - i);
    entry.blue = static_cast<std::uint8_t>(i * 7);
    entry.alpha = static_cast<std::uint8_t>(i < 64 ? 0 : i < 128 ? i * 2 : 255);
    palette.push_back(entry);
  }
  const Bitmap indexed = makeBitmap(PixelFormat::Format8Bit, 33, 21, pixels, palette);
  ASSERT_TRUE(carriesAlpha(indexed));
  Bitmap asAlpha = indexed;
  asAlpha.setPixelFormat(PixelFormat::Format32BitAlpha);

  Palette opaquePalette = palette;
  for (PaletteEntry& entry : opaquePalette) entry.alpha = 255;
  const Bitmap opaqueIndexed = makeBitmap(PixelFormat::Format8Bit, 33, 21, pixels, opaquePalette);
  Bitmap as24Bit = opaqueIndexed;
  as24Bit.setPixelFormat(PixelFormat::Format24Bit);

  for (const ResizeCase& size : kResizes) {
    for (int mode = 0; mode < kResampleModeCount; ++mode) {
      const Bitmap result = resampled(indexed, mode, size.width, size.height);
      const Bitmap expected = resampled(asAlpha, mode, size.width, size.height);
      ASSERT_EQ(result.pixelFormat(), PixelFormat::Format32BitAlpha);
      EXPECT_EQ(pixelBytes(result), pixelBytes(expected)) << size.name << ", mode " << mode;

      const Bitmap opaqueResult = resampled(opaqueIndexed, mode, size.width, size.height);
      const Bitmap opaqueExpected = resampled(as24Bit, mode, size.width, size.height);
      ASSERT_EQ(opaqueResult.pixelFormat(), PixelFormat::Format24Bit);
      EXPECT_EQ(pixelBytes(opaqueResult), pixelBytes(opaqueExpected))
          << size.name << ", mode " << mode;
    }
  }
}

}  // namespace
}  // namespace pixmend
