/*
 * Checks croppedBitmap pixel by pixel against its source, and centredAspectRect against a table of
 * worked rectangles. The crop tests start from randomLayoutPicture, which fills a bitmap of a
 * given layout with seeded random bytes, so a failure comes back with the same picture on the next
 * run. expectCropOf then compares size, layout, palette, colours and alpha of the result with the
 * matching area of the source. Separate tests look at what that comparison doesn't reach: the
 * unused bits after the last packed pixel, the colour key, the metadata and the refusals.
 */
#include "imageops/crop.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// A picture of the layout whose every byte, padding included, is random;
// indexed layouts get a full palette of random colours, some translucent.
Bitmap randomLayoutPicture(PixelFormat format, int width, int height, std::uint32_t seed) {
  Bitmap picture;
  if (format == PixelFormat::FormatCustom) {
    picture.setMaskedLayout(16, {0xF800, 0x07E0, 0x001F});
  } else if (format == PixelFormat::FormatDevice) {
    picture.setPixelFormat(PixelFormat::Format32Bit);
  } else {
    picture.setPixelFormat(format);
  }
  // The palette gets 256 entries (1024 random bytes, four to an entry) even for 1 and 4 bits. Its
  // seed is seed + 1, so the colours don't repeat the pixel bytes drawn below.
  if (isIndexed(format)) {
    const std::vector<std::uint8_t> bytes = test::randomBytes(256 * 4, seed + 1);
    Palette palette;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
      palette.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    picture.setPalette(palette);
  }
  picture.setSizeForOverwrite(width, height);
  const std::span<std::uint8_t> block = picture.pixelBlockForOverwrite();
  const std::vector<std::uint8_t> bytes = test::randomBytes(block.size(), seed);
  std::memcpy(block.data(), bytes.data(), bytes.size());
  // The device layout was set up and filled as plain 32-bit above; the label changes last, once
  // the bytes are in place.
  if (format == PixelFormat::FormatDevice) picture.setPixelFormat(PixelFormat::FormatDevice);
  return picture;
}

// ASSERT_ leaves just this function, so a caller that loops has to ask HasFatalFailure itself. The
// size checks are fatal because the loops below read the crop up to the width and height of rect.
// A failure prints the position inside the crop; add rect.x and rect.y for the source pixel.
void expectCropOf(const Bitmap& source, const PixelRect& rect, const Bitmap& cropped) {
  ASSERT_EQ(cropped.width(), rect.width);
  ASSERT_EQ(cropped.height(), rect.height);
  EXPECT_EQ(cropped.pixelFormat(), source.pixelFormat());
  EXPECT_EQ(cropped.bitsPerPixel(), source.bitsPerPixel());
  EXPECT_EQ(cropped.channelMasks(), source.channelMasks());
  EXPECT_EQ(cropped.palette(), source.palette());
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      ASSERT_EQ(cropped.pixel(x, y), source.pixel(rect.x + x, rect.y + y)) << x << "," << y;
      ASSERT_EQ(cropped.alphaAt(x, y), source.alphaAt(rect.x + x, rect.y + y)) << x << "," << y;
    }
  }
}

// Every layout, every left edge and width across a 13-pixel row (so packed
// pixels start and end at every bit of a byte), at the top, the middle and
// the bottom rows.
TEST(Crop, EveryLayoutEveryOffsetGivesTheSourcePixels) {
  const PixelFormat formats[] = {PixelFormat::Format1Bit,       PixelFormat::Format4Bit,
                                 PixelFormat::Format8Bit,       PixelFormat::Format15Bit,
                                 PixelFormat::Format16Bit,      PixelFormat::Format24Bit,
                                 PixelFormat::Format32Bit,      PixelFormat::FormatDevice,
                                 PixelFormat::Format32BitAlpha, PixelFormat::FormatCustom};
  constexpr int kWidth = 13, kHeight = 5;
  std::uint32_t seed = 100;
  for (const PixelFormat format : formats) {
    SCOPED_TRACE(static_cast<int>(format));
    const Bitmap source = randomLayoutPicture(format, kWidth, kHeight, ++seed);
    for (int x = 0; x < kWidth; ++x) {
      for (int width = 1; x + width <= kWidth; ++width) {
        // Thirteen columns give 91 pairs of x and width. With rows 0 to 1, rows 1 to 3 and row 4
        // alone, that makes 273 crops per layout.
        for (const PixelRect rect : {PixelRect{x, 0, width, 2}, PixelRect{x, 1, width, 3},
                                     PixelRect{x, kHeight - 1, width, 1}}) {
          SCOPED_TRACE(std::to_string(x) + " " + std::to_string(width));
          expectCropOf(source, rect, croppedBitmap(source, rect));
          // Without this, one wrong pixel would be followed by the remaining crops, each free to
          // report the same fault again.
          if (testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// Padding bits past the last packed pixel are zero, as every writer of the
// layout leaves them: the packed DIB of a crop equals that of a picture
// made with the same indices.
TEST(Crop, PackedRowsEndInZeroBits) {
  for (const PixelFormat format : {PixelFormat::Format1Bit, PixelFormat::Format4Bit}) {
    const Bitmap source = randomLayoutPicture(format, 21, 3, 7);
    // The crop starts at pixel 3, inside a byte in both layouts, and stops after pixel 11 of 21.
    // The source therefore has random pixels right behind it, which must not be carried along.
    const Bitmap cropped = croppedBitmap(source, {3, 1, 9, 2});
    const int bits = cropped.bitsPerPixel();
    for (int y = 0; y < cropped.height(); ++y) {
      const std::uint8_t* row = cropped.row(y);
      // Nine pixels use 9 bits in the 1-bit layout and 36 in the 4-bit one. Bits count from the
      // high end of a byte: bit 9 lies in byte 1, shifted down by 7 - 1 = 6. Running to the end of
      // the stride covers whole padding bytes too.
      const int usedBits = 9 * bits;
      for (int bit = usedBits; bit < cropped.stride() * 8; ++bit) {
        ASSERT_EQ((row[bit / 8] >> (7 - bit % 8)) & 1, 0) << "bit " << bit << " row " << y;
      }
    }
  }
}

TEST(Crop, KeepsTransparencyAndMetadata) {
  Bitmap source = randomLayoutPicture(PixelFormat::Format24Bit, 6, 4, 3);
  ImageMetadata metadata;
  metadata.iccProfile = {1, 2, 3};
  metadata.exif = {'I', 'I', '*', 0};
  metadata.xmp = "<x/>";
  source.setMetadata(shareMetadata(metadata));
  source.setTransparent(true);

  // The automatic colour key is the source's bottom-left pixel, not the crop's.
  const Bitmap automatic = croppedBitmap(source, {2, 0, 3, 2});
  EXPECT_TRUE(automatic.transparent());
  // The crop's own bottom-left would be source pixel (2, 1), so the key has to be settled from the
  // source before its rows are left behind.
  EXPECT_EQ(automatic.transparentColour(), source.pixel(0, 3));
  // metadata() is a pointer, so this asks for the very same metadata object, not for an equal
  // copy.
  EXPECT_EQ(automatic.metadata(), source.metadata());

  source.setTransparentColour(makeColour(9, 8, 7));
  const Bitmap fixed = croppedBitmap(source, {2, 0, 3, 2});
  EXPECT_EQ(fixed.transparentColour(), makeColour(9, 8, 7));
  EXPECT_FALSE(source.sharesPixelsWith(fixed));
}

TEST(Crop, RefusesEmptyAndOutsideRectangles) {
  const Bitmap source = randomLayoutPicture(PixelFormat::Format24Bit, 10, 8, 5);
  struct Case {
    const char* what;
    PixelRect rect;
    const char* message;
  };
  // The edge cases miss by one: 7 + 4 = 11 against a width of 10, and 5 + 4 = 9 against a height
  // of 8. INT_MAX + 10 doesn't fit an int, so a bounds check that simply adds x and width would
  // overflow.
  const Case cases[] = {
      {"no width", {0, 0, 0, 4}, kEmptyCropMessage},
      {"no height", {2, 2, 3, 0}, kEmptyCropMessage},
      {"negative size", {2, 2, -3, 4}, kEmptyCropMessage},
      {"left of the picture", {-1, 0, 4, 4}, kCropOutsideMessage},
      {"above the picture", {0, -1, 4, 4}, kCropOutsideMessage},
      {"past the right edge", {7, 0, 4, 4}, kCropOutsideMessage},
      {"past the bottom edge", {0, 5, 4, 4}, kCropOutsideMessage},
      {"wholly outside", {20, 20, 2, 2}, kCropOutsideMessage},
      {"overflowing int", {INT_MAX, 0, 10, 1}, kCropOutsideMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      croppedBitmap(source, c.rect);
      ADD_FAILURE() << "not refused";
    } catch (const Error& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(c.message)) << error.what();
    }
  }
  // The message names the rectangle and the picture.
  try {
    croppedBitmap(source, {7, 0, 4, 4});
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("4x4+7+0"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("10x8"), std::string::npos) << error.what();
  }
  // The whole picture is a crop like any other.
  expectCropOf(source, {0, 0, 10, 8}, croppedBitmap(source, {0, 0, 10, 8}));
}

TEST(Crop, CentredAspectRectangles) {
  struct Case {
    const char* what;
    int width, height, aspectWidth, aspectHeight;
    PixelRect expected;
  };
  // The side that must shrink is rounded to the nearest pixel and the leftover is halved
  // downwards. 16:9 in 400 x 300 gives a height of 400 * 9 / 16 = 225 and y = 75 / 2 = 37; 3:2 in
  // 10 x 10 gives 6.67, so 7, and y = 3 / 2 = 1. A side that would round to 0 becomes 1: 1:1000 in
  // 1000 x 1 gives width 1 at x = 999 / 2 = 499.
  const Case cases[] = {
      {"square of a landscape", 400, 300, 1, 1, {50, 0, 300, 300}},
      {"square of a portrait", 300, 400, 1, 1, {0, 50, 300, 300}},
      {"16:9 of 4:3", 400, 300, 16, 9, {0, 37, 400, 225}},
      {"4:3 of 4:3 is the whole", 400, 300, 4, 3, {0, 0, 400, 300}},
      {"3:4 of a landscape", 400, 300, 3, 4, {87, 0, 225, 300}},
      {"odd leftover goes right", 5, 2, 1, 1, {1, 0, 2, 2}},
      {"rounded to the nearest", 10, 10, 3, 2, {0, 1, 10, 7}},
      {"reduced ratio", 400, 300, 32, 18, {0, 37, 400, 225}},
      {"at least one pixel", 1000, 1, 1, 1000, {499, 0, 1, 1}},
      {"a one-pixel picture", 1, 1, 16, 9, {0, 0, 1, 1}},
      {"no aspect keeps the whole", 30, 20, 0, 5, {0, 0, 30, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelRect rect = centredAspectRect(c.width, c.height, c.aspectWidth, c.aspectHeight);
    EXPECT_EQ(rect, c.expected) << rect.x << "," << rect.y << " " << rect.width << "x"
                                << rect.height;
    EXPECT_TRUE(rect.within(c.width, c.height));
  }
}

}  // namespace
}  // namespace pixmend
