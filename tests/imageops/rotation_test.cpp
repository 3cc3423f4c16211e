/*
 * Checks the rotations against hand-written pixel orders and against slower reference routes.
 * Small pictures of six named colours fix the direction of a turn, while seeded random pictures
 * compare the quarter-turn shortcuts with detail::rotatedBitmapSampled and
 * detail::turnImageByCanvas byte for byte. rotatedBitmap is expected to give 32 bits, and
 * turnImage 24 bits unless the picture has alpha, in which case the layout stays. The alpha test
 * takes its expected values from turnImage's own 24-bit result, so it means little while the tests
 * of that route fail.
 */
#include "imageops/rotation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/test_support.h"

namespace pixmend {
namespace {

using test::makeBitmap;

// The eighteen channel values are all different, so a pixel in the wrong place and a swapped
// channel both show up as a wrong colour.
constexpr ColourValue A = makeColour(1, 2, 3), B = makeColour(4, 5, 6), C = makeColour(7, 8, 9),
                      D = makeColour(10, 11, 12), E = makeColour(13, 14, 15),
                      F = makeColour(16, 17, 18);
// The fill for area the source doesn't cover. Quarter and half turns cover the whole result, so
// there it must not appear.
constexpr ColourValue kMagenta = makeColour(255, 0, 255);

// Colours row by row from the top, whatever the layout, which lets a 32-bit result be compared
// with a 24-bit source. The size isn't part of the list.
std::vector<ColourValue> colours(const Bitmap& b) {
  std::vector<ColourValue> out;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) out.push_back(b.pixel(x, y));
  return out;
}

Bitmap randomBitmap(int width, int height, std::uint32_t seed) {
  const std::vector<std::uint8_t> bytes =
      test::randomBytes(static_cast<std::size_t>(width * height) * 3, seed);
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i < bytes.size(); i += 3)
    pixels.push_back(makeColour(bytes[i], bytes[i + 1], bytes[i + 2]));
  return makeBitmap(PixelFormat::Format24Bit, width, height, pixels);
}

TEST(Rotation, QuarterTurnsOfThreeByTwo) {
  // Rows A B C and D E F.
  const Bitmap source = makeBitmap(PixelFormat::Format24Bit, 3, 2, {A, B, C, D, E, F});
  struct Case {
    int angle;
    std::vector<ColourValue> expected;  // 2 x 3, rows top to bottom
  };
  // A positive angle turns clockwise: the left column A, D read upwards becomes the top row D, A.
  // Angles count modulo 360, so 450 equals 90 and 270 equals -90.
  const Case cases[] = {{90, {D, A, E, B, F, C}},
                        {-90, {C, F, B, E, A, D}},
                        {450, {D, A, E, B, F, C}},
                        {270, {C, F, B, E, A, D}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const Bitmap turned = rotatedBitmap(source, c.angle, kMagenta);
    EXPECT_EQ(turned.pixelFormat(), PixelFormat::Format32Bit);
    ASSERT_EQ(turned.width(), 2);
    ASSERT_EQ(turned.height(), 3);
    EXPECT_EQ(colours(turned), c.expected);
  }
}

TEST(Rotation, HalfTurnAndNoTurn) {
  const Bitmap source = makeBitmap(PixelFormat::Format24Bit, 3, 2, {A, B, C, D, E, F});
  // A half turn keeps the 3 x 2 size and reverses the row-by-row order.
  EXPECT_EQ(colours(rotatedBitmap(source, 180, kMagenta)),
            (std::vector<ColourValue>{F, E, D, C, B, A}));
  EXPECT_EQ(colours(rotatedBitmap(source, 0, kMagenta)), colours(source));
  EXPECT_EQ(colours(rotatedBitmap(source, -360, kMagenta)), colours(source));
}

TEST(Rotation, FourQuarterTurnsOrThereAndBackGiveTheStart) {
  const Bitmap start = randomBitmap(17, 9, 3);
  Bitmap turned = start;
  // The size alternates between 17 x 9 and 9 x 17, and from the second pass on the source is the
  // 32-bit result of the pass before.
  for (int i = 0; i < 4; ++i) turned = rotatedBitmap(turned, 90, kMagenta);
  EXPECT_EQ(colours(turned), colours(start));
  EXPECT_EQ(colours(rotatedBitmap(rotatedBitmap(start, 90, kMagenta), -90, kMagenta)),
            colours(start));
  const Bitmap one = makeBitmap(PixelFormat::Format24Bit, 1, 1, {B});
  EXPECT_EQ(colours(rotatedBitmap(one, 90, kMagenta)), std::vector<ColourValue>{B});
  EXPECT_EQ(colours(rotatedBitmap(one, -90, kMagenta)), std::vector<ColourValue>{B});
}

// The tiled quarter turn is the general sampling at those angles, pixel for
// pixel, with no fill anywhere.
TEST(Rotation, QuarterTurnFastPathEqualsGeneralSampling) {
  // Single rows and columns, and sizes that don't divide evenly: for a power-of-two tile from 2 to
  // 64, a side of 65 leaves a strip of one pixel and a side of 63 a tile one pixel short.
  const int sizes[][2] = {{1, 1}, {1, 7}, {64, 1}, {65, 63}, {130, 70}};
  for (const auto& s : sizes) {
    const Bitmap source = randomBitmap(s[0], s[1], static_cast<std::uint32_t>(s[0] * 1000 + s[1]));
    for (int angle : {90, -90}) {
      SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + " " + std::to_string(angle));
      const Bitmap fast = rotatedBitmap(source, angle, kMagenta);
      const Bitmap general = detail::rotatedBitmapSampled(source, angle, kMagenta);
      ASSERT_EQ(fast.width(), general.width());
      ASSERT_EQ(fast.height(), general.height());
      // Four bytes per pixel are compared, so the byte beside the three colour channels has to
      // agree as well.
      for (int y = 0; y < fast.height(); ++y)
        ASSERT_EQ(
            std::memcmp(fast.row(y), general.row(y), static_cast<std::size_t>(fast.width()) * 4),
            0);
      const std::vector<ColourValue> c = colours(general);
      // Fill in the sampled result would mean that rounding had put a sample just outside the
      // source. The seeds are fixed, so the random pixels are the same on each run and can't bring
      // in magenta by chance later.
      EXPECT_EQ(std::count(c.begin(), c.end(), kMagenta), 0);
    }
  }
}

// turnImage's direct 24-bit quarter turn is drawRotated onto a canvas, then
// set to 24 bits, byte for byte.
TEST(Rotation, TurnImageShortcutEqualsDrawingOnACanvas) {
  const int sizes[][2] = {{1, 1}, {3, 2}, {1, 9}, {65, 63}, {131, 70}};
  for (const auto& s : sizes) {
    const Bitmap source = randomBitmap(s[0], s[1], static_cast<std::uint32_t>(s[0] * 7 + s[1]));
    for (int angle : {90, -90, 270}) {
      SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + " " + std::to_string(angle));
      const Bitmap fast = turnImage(source, angle, kMagenta);
      const Bitmap reference = detail::turnImageByCanvas(source, angle, kMagenta);
      ASSERT_EQ(fast.pixelFormat(), PixelFormat::Format24Bit);
      ASSERT_EQ(reference.pixelFormat(), PixelFormat::Format24Bit);
      ASSERT_EQ(fast.width(), reference.width());
      ASSERT_EQ(fast.height(), reference.height());
      // The comparison stops at three bytes per pixel, which leaves out any padding at the end of
      // a row. The turned widths are 1, 2, 9, 63 and 70, none of which fills a multiple of four
      // bytes.
      for (int y = 0; y < fast.height(); ++y)
        ASSERT_EQ(
            std::memcmp(fast.row(y), reference.row(y), static_cast<std::size_t>(fast.width()) * 3),
            0);
    }
  }
}

TEST(Rotation, GeneralAngleFillsTheCorners) {
  // A white 10 x 10 square turned by 45 degrees: size round(14.14) = 14, the
  // corners take the fill (red and blue exchanged in memory), the centre is white.
  const Bitmap white =
      makeBitmap(PixelFormat::Format24Bit, 10, 10, std::vector<std::uint32_t>(100, kWhite));
  const ColourValue fill = makeColour(10, 20, 30);
  // The extra high byte must be dropped: the fill is expected back without it, and the fourth byte
  // in memory is 0.
  const Bitmap turned = rotatedBitmap(white, 45, fill | 0xAB000000);
  ASSERT_EQ(turned.width(), 14);
  ASSERT_EQ(turned.height(), 14);
  EXPECT_EQ(turned.pixel(0, 0), fill);
  EXPECT_EQ(turned.pixel(13, 13), fill);
  EXPECT_EQ(turned.pixel(7, 7), kWhite);
  // Memory holds blue first, so the fill (10, 20, 30) reads 30 at byte 0 and 10 at byte 2.
  const std::uint8_t* corner = turned.row(0);
  EXPECT_EQ(corner[0], 30);
  EXPECT_EQ(corner[2], 10);
  EXPECT_EQ(corner[3], 0);
}

TEST(Rotation, DrawRotatedPlacesTheTurnedImageOnTheCanvas) {
  const Bitmap source = makeBitmap(PixelFormat::Format24Bit, 3, 2, {A, B, C, D, E, F});
  Bitmap target =
      makeBitmap(PixelFormat::Format24Bit, 4, 4, std::vector<std::uint32_t>(16, kBlack));
  Canvas canvas = target.canvas();
  // The point (1, 1) is the top-left corner of the turned image, not its centre. The 2 x 3 result
  // covers columns 1 to 2 and rows 1 to 3, and the black around it stays untouched.
  drawRotated(canvas, 1, 1, 90, source, kMagenta);
  EXPECT_EQ(colours(target), (std::vector<ColourValue>{kBlack, kBlack, kBlack, kBlack,  //
                                                       kBlack, D, A, kBlack,            //
                                                       kBlack, E, B, kBlack,            //
                                                       kBlack, F, C, kBlack}));
}

TEST(Rotation, TurnImageGivesTwentyFourBitsAndTakesAnyLayout) {
  const Palette palette = {{0, 0, 0}, {255, 255, 255}};
  // White sits at the top left and the bottom right. Turned clockwise, the first moves to the top
  // right and the second to the bottom left.
  const Bitmap mono = makeBitmap(PixelFormat::Format1Bit, 3, 2, {1, 0, 0, 0, 0, 1}, palette);
  const Bitmap turned = turnImage(mono, 90, kMagenta);
  EXPECT_EQ(turned.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(colours(turned),
            (std::vector<ColourValue>{kBlack, kWhite, kBlack, kBlack, kWhite, kBlack}));
  // An empty picture comes back empty instead of raising an error.
  EXPECT_TRUE(turnImage(Bitmap(), 90, kMagenta).isEmpty());
}

// Pictures with alpha turn as exact moves that keep their layout: each byte
// of a pixel lands where the 24-bit turn puts a grey picture of that byte.
TEST(Rotation, TurnImageKeepsAlphaPerPixel) {
  const int width = 7, height = 4;
  const std::vector<std::uint8_t> rgba =
      test::randomBytes(static_cast<std::size_t>(width * height) * 4, 31);
  Palette palette;
  // Entries 0 to 3 are fully clear and the others run from alpha 64 (4 * 16) to 240 (15 * 16), so
  // none is opaque.
  for (int i = 0; i < 16; ++i)
    palette.push_back({static_cast<std::uint8_t>(i * 15), static_cast<std::uint8_t>(i * 3), 99,
                       static_cast<std::uint8_t>(i < 4 ? 0 : i * 16)});
  std::vector<std::uint32_t> indices;
  // The remainder by 16 keeps the indices valid for the 4-bit layout as well as the 8-bit one.
  for (std::size_t i = 0; i < rgba.size(); i += 4) indices.push_back(rgba[i + 1] % 16);
  const Bitmap pictures[] = {
      test::makeRgbaBitmap(width, height, rgba),
      makeBitmap(PixelFormat::Format8Bit, width, height, indices, palette),
      makeBitmap(PixelFormat::Format4Bit, width, height, indices, palette),
  };
  for (const Bitmap& picture : pictures) {
    const std::vector<std::uint8_t> bytes = test::rgbaPixels(picture);
    for (int angle : {90, -90, 270}) {
      SCOPED_TRACE(testing::Message()
                   << "layout " << static_cast<int>(picture.pixelFormat()) << ", angle " << angle);
      const Bitmap turned = turnImage(picture, angle, kMagenta);
      EXPECT_EQ(turned.pixelFormat(), picture.pixelFormat());
      EXPECT_EQ(turned.palette(), picture.palette());
      const std::vector<std::uint8_t> turnedBytes = test::rgbaPixels(turned);
      // Each of the four bytes, alpha included, is turned as a picture of its own. Multiplying by
      // 0x010101 repeats the byte in the three channels (0x5A becomes 0x5A5A5A), so channel order
      // can't matter and the first of three bytes is enough to compare.
      for (std::size_t k = 0; k < 4; ++k) {
        std::vector<std::uint32_t> grey;
        for (std::size_t i = k; i < bytes.size(); i += 4) grey.push_back(bytes[i] * 0x010101u);
        const Bitmap channel =
            turnImage(makeBitmap(PixelFormat::Format24Bit, width, height, grey), angle, kMagenta);
        ASSERT_EQ(channel.width(), turned.width());
        const std::vector<std::uint8_t> expected = test::rgbPixels(channel);
        for (std::size_t i = 0; i < expected.size() / 3; ++i)
          ASSERT_EQ(turnedBytes[4 * i + k], expected[3 * i]) << "byte " << k << " of pixel " << i;
      }
    }
    // Four quarter turns give the start back, byte for byte.
    Bitmap round = picture;
    for (int i = 0; i < 4; ++i) round = turnImage(round, 90, kMagenta);
    EXPECT_EQ(test::rgbaPixels(round), bytes);
  }
  // An indexed picture whose entries are all opaque still turns into 24 bits.
  Palette opaque = palette;
  // Indices and colours stay as above, so alpha alone decides between the two routes.
  for (PaletteEntry& e : opaque) e.alpha = 255;
  EXPECT_EQ(
      turnImage(makeBitmap(PixelFormat::Format8Bit, width, height, indices, opaque), 90, kMagenta)
          .pixelFormat(),
      PixelFormat::Format24Bit);
}

}  // namespace
}  // namespace pixmend
