#include "core/orientation.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace pixmend {
namespace {

// A picture of the layout with random pixels (indices within the palette).
Bitmap randomPicture(PixelFormat format, int width, int height) {
  Palette palette;
  std::size_t entries = format == PixelFormat::Format1Bit   ? 2
                        : format == PixelFormat::Format4Bit ? 16
                        : format == PixelFormat::Format8Bit ? 256
                                                            : 0;
  for (std::size_t i = 0; i < entries; ++i) {
    palette.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>(i * 13)});
  }
  const std::vector<std::uint8_t> bytes =
      test::randomBytes(static_cast<std::size_t>(width * height) * 3, 7);
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < width * height; ++i) {
    const std::uint32_t colour = bytes[3 * i] | bytes[3 * i + 1] << 8 | bytes[3 * i + 2] << 16;
    pixels.push_back(entries == 0 ? colour : static_cast<std::uint32_t>(colour % entries));
  }
  return test::makeBitmap(format, width, height, pixels, palette);
}

// The 24-bit moves are checked pixel by pixel against JPEG files elsewhere;
// every other layout must move its pixels the same way, palette kept, and
// the odd sizes reach into the last byte of a row.
TEST(Orientation, EveryLayoutMovesLikeTheColourOne) {
  for (PixelFormat format :
       {PixelFormat::Format1Bit, PixelFormat::Format4Bit, PixelFormat::Format8Bit,
        PixelFormat::Format16Bit, PixelFormat::Format32Bit}) {
    const Bitmap picture = randomPicture(format, 13, 5);
    Bitmap colour = picture;
    colour.setPixelFormat(PixelFormat::Format24Bit);
    for (int value = 1; value <= 8; ++value) {
      Bitmap moved = picture;
      applyOrientation(moved, orientationOf(value));
      Bitmap movedColour = colour;
      applyOrientation(movedColour, orientationOf(value));
      EXPECT_EQ(moved.pixelFormat(), format);
      EXPECT_EQ(moved.palette(), picture.palette());
      EXPECT_EQ(test::rgbPixels(moved), test::rgbPixels(movedColour))
          << "layout " << static_cast<int>(format) << ", orientation " << value;
    }
  }
}

TEST(Orientation, OppositeTurnsCancelAndValuesOutsideTheTagAreUpright) {
  const Bitmap picture = randomPicture(PixelFormat::Format24Bit, 7, 3);
  Bitmap turned = picture;
  applyOrientation(turned, Orientation::TurnedLeft);
  EXPECT_EQ(turned.width(), 3);
  applyOrientation(turned, Orientation::TurnedRight);
  EXPECT_EQ(test::rgbPixels(turned), test::rgbPixels(picture));
  for (int value : {0, 9, -1, 65535}) EXPECT_EQ(orientationOf(value), Orientation::Upright);
}

// Alpha moves with its pixel: the alpha layout's own and the palette alpha of
// an indexed picture, in all eight orientations.
TEST(Orientation, PicturesWithAlphaKeepItPerPixel) {
  const int width = 13, height = 5;
  const std::vector<std::uint8_t> rgba =
      test::randomBytes(static_cast<std::size_t>(width * height) * 4, 19);
  Palette palette;
  for (int i = 0; i < 16; ++i)
    palette.push_back({static_cast<std::uint8_t>(i * 9), static_cast<std::uint8_t>(i * 5),
                       static_cast<std::uint8_t>(200 - i), static_cast<std::uint8_t>(i * 17)});
  std::vector<std::uint32_t> indices;
  for (std::size_t i = 0; i < rgba.size(); i += 4) indices.push_back(rgba[i] % 16);
  const Bitmap pictures[] = {
      test::makeRgbaBitmap(width, height, rgba),
      test::makeBitmap(PixelFormat::Format4Bit, width, height, indices, palette),
  };
  for (const Bitmap& picture : pictures) {
    // Each of the four bytes of a pixel as a grey picture of its own,
    // moved by the plain 24-bit code.
    const std::vector<std::uint8_t> bytes = test::rgbaPixels(picture);
    std::vector<Bitmap> channels;
    for (std::size_t k = 0; k < 4; ++k) {
      std::vector<std::uint32_t> grey;
      for (std::size_t i = k; i < bytes.size(); i += 4) grey.push_back(bytes[i] * 0x010101u);
      channels.push_back(test::makeBitmap(PixelFormat::Format24Bit, width, height, grey));
    }
    for (int value = 1; value <= 8; ++value) {
      SCOPED_TRACE(testing::Message() << "layout " << static_cast<int>(picture.pixelFormat())
                                      << ", orientation " << value);
      Bitmap moved = picture;
      applyOrientation(moved, orientationOf(value));
      EXPECT_EQ(moved.pixelFormat(), picture.pixelFormat());
      EXPECT_EQ(moved.palette(), picture.palette());
      const std::vector<std::uint8_t> movedBytes = test::rgbaPixels(moved);
      for (std::size_t k = 0; k < 4; ++k) {
        Bitmap channel = channels[k];
        applyOrientation(channel, orientationOf(value));
        const std::vector<std::uint8_t> grey = test::rgbPixels(channel);
        for (std::size_t i = 0; i < grey.size() / 3; ++i)
          ASSERT_EQ(movedBytes[4 * i + k], grey[3 * i]) << "byte " << k << " of pixel " << i;
      }
    }
  }
}

}  // namespace
}  // namespace pixmend
