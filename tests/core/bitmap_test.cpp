/*
 * Pins down what a bitmap promises about its memory, layouts and colours. Pixels lie bottom-up in
 * rows padded to four bytes, are shared between copies until one is written, and are converted in
 * place when the layout changes. Asking a non-const bitmap for a row both unshares the block and
 * turns the device layout into 32-bit, so the tests read through std::as_const where they must not
 * disturb what they measure. The last tests compare the fast nearest-colour search with a full
 * scan and check the palette it works on.
 */
#include "core/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <utility>

#include "core/canvas.h"
#include "core/error.h"
#include "core/pixel_rows.h"
#include "core/standard_palettes.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::makeBitmap;
using test::rgbPixels;

// The message of the Error that `action` raises, or "" when it raises none.
template <typename F>
std::string errorOf(F&& action) {
  // An exception of a type not derived from Error passes through and fails the calling test.
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(Bitmap, NewBitmapIsEmptyDeviceFormatWithUnknownLabel) {
  const Bitmap b;
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(b.width(), 0);
  EXPECT_EQ(b.height(), 0);
  EXPECT_EQ(b.pixelFormat(), PixelFormat::FormatDevice);
  EXPECT_EQ(layoutLabel(b.pixelFormat()), "(不明)");
  EXPECT_TRUE(b.palette().empty());
  EXPECT_FALSE(b.transparent());
  EXPECT_TRUE(b.transparentColourIsAutomatic());
}

TEST(Bitmap, StrideIsRowBytesPaddedToFour) {
  struct Case {
    PixelFormat format;
    int width;
    int stride;
  };
  // The widths sit where rounding matters. 33 one-bit pixels need 5 bytes and so a stride of 8, 9
  // four-bit pixels also need 5 bytes, and 3 fifteen-bit pixels need 6, padded to 8.
  const Case cases[] = {
      {PixelFormat::Format24Bit, 3, 12}, {PixelFormat::Format1Bit, 3, 4},
      {PixelFormat::Format1Bit, 33, 8},  {PixelFormat::Format4Bit, 9, 8},
      {PixelFormat::Format8Bit, 5, 8},   {PixelFormat::Format15Bit, 3, 8},
      {PixelFormat::Format16Bit, 2, 4},  {PixelFormat::Format32Bit, 3, 12},
      {PixelFormat::FormatDevice, 1, 4},
  };
  for (const Case& c : cases) {
    Bitmap b;
    b.setPixelFormat(c.format);
    b.setSize(c.width, 2);
    EXPECT_EQ(b.stride(), c.stride) << layoutLabel(c.format) << " width " << c.width;
    // Rows lie bottom-up: the next row is one stride lower in memory.
    EXPECT_EQ(std::as_const(b).row(1), std::as_const(b).row(0) - c.stride);
  }
}

TEST(Bitmap, RowOutsideThePictureIsRefused) {
  Bitmap b;
  b.setSize(3, 2);
  // The nearest wrong values on both sides of the valid rows 0 and 1.
  for (int y : {-1, 2}) EXPECT_EQ(errorOf([&] { b.row(y); }), kScanLineOutOfRangeMessage) << y;
  // An empty bitmap has no valid row, not even row 0.
  EXPECT_EQ(errorOf([] { Bitmap().row(0); }), kScanLineOutOfRangeMessage);
}

TEST(Bitmap, AskingForARowFixesTheDeviceLayout) {
  Bitmap b;
  b.setSize(2, 2);
  ASSERT_EQ(b.pixelFormat(), PixelFormat::FormatDevice);
  // The result is dropped on purpose: the call alone changes the layout, since a caller who writes
  // bytes must know how they are laid out.
  b.row(0);
  EXPECT_EQ(b.pixelFormat(), PixelFormat::Format32Bit);
}

// Every layout keeps its top-left pixels when it grows and fills the rest white.
TEST(Bitmap, GrowingKeepsTopLeftAndFillsWhite) {
  const Palette palette{{10, 20, 30}, {255, 255, 255}, {1, 2, 3}, {4, 5, 6}};
  const std::uint32_t red = makeColour(200, 0, 0), blue = makeColour(0, 0, 248);
  for (PixelFormat f : {PixelFormat::Format1Bit, PixelFormat::Format4Bit, PixelFormat::Format8Bit,
                        PixelFormat::Format15Bit, PixelFormat::Format16Bit,
                        PixelFormat::Format24Bit, PixelFormat::Format32Bit}) {
    const bool indexed = isIndexed(f);
    // One bit can address two entries, so the palette is cut to its first two. White is entry 1
    // and survives the cut, which the white fill below depends on.
    const Palette used =
        f == PixelFormat::Format1Bit ? Palette(palette.begin(), palette.begin() + 2) : palette;
    Bitmap b = makeBitmap(f, 3, 2,
                          indexed ? std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0}
                                  : std::vector<std::uint32_t>{red, red, red, blue, blue, blue},
                          used);
    // Read back from the bitmap itself, so rounding in the 15- and 16-bit layouts is already part
    // of the expected values.
    const std::vector<std::uint8_t> before = rgbPixels(b);
    // At 1 bit a pixel, the three old pixels and the first five new ones share a byte, so filling
    // must not disturb neighbouring bits.
    b.setWidth(13);
    b.setHeight(5);
    ASSERT_EQ(b.width(), 13);
    ASSERT_EQ(b.height(), 5);
    EXPECT_EQ(b.pixelFormat(), f);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) {
        // The saved bytes are three a pixel in rows of three pixels: pixel (1, 1) starts at (1 * 3
        // + 1) * 3 = 12.
        const ColourValue expected =
            (x < 3 && y < 2) ? makeColour(before[(y * 3 + x) * 3], before[(y * 3 + x) * 3 + 1],
                                          before[(y * 3 + x) * 3 + 2])
                             : kWhite;
        ASSERT_EQ(b.pixel(x, y), expected) << layoutLabel(f) << " at " << x << "," << y;
      }
  }
}

TEST(Bitmap, ShrinkingKeepsTopLeftAndZeroSizeEmpties) {
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < 12; ++i)
    pixels.push_back(makeColour(static_cast<std::uint8_t>(i * 20), 1, 2));
  Bitmap b = makeBitmap(PixelFormat::Format24Bit, 4, 3, pixels);
  b.setWidth(2);
  b.setHeight(2);
  EXPECT_EQ(b.pixel(0, 0), pixels[0]);
  // In the old picture, four pixels wide, (1, 1) was number 1 * 4 + 1 = 5.
  EXPECT_EQ(b.pixel(1, 1), pixels[5]);
  // One zero side is enough to empty the bitmap, while its layout stays for the next size.
  b.setWidth(0);
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(b.pixelFormat(), PixelFormat::Format24Bit);
}

TEST(Bitmap, CopiesAreIndependentAndShareUntilWritten) {
  Bitmap original = makeBitmap(PixelFormat::Format24Bit, 2, 1, {kBlack, kBlack});
  Bitmap copy;
  copy.copyFrom(original);
  // Sharing: the copy reads the same block until one of them writes.
  EXPECT_EQ(std::as_const(copy).row(0), std::as_const(original).row(0));
  // The non-const row() gives the copy its own block before the write. Byte 0 is the blue channel,
  // so black becomes (0, 0, 255).
  copy.row(0)[0] = 0xFF;
  EXPECT_NE(std::as_const(copy).row(0), std::as_const(original).row(0));
  EXPECT_EQ(original.pixel(0, 0), kBlack);
  EXPECT_EQ(copy.pixel(0, 0), makeColour(0, 0, 255));
  // Writing the original leaves an earlier copy alone as well.
  Bitmap second = original;
  original.canvas().fillRect({0, 0, 2, 1}, kWhite);
  EXPECT_EQ(second.pixel(1, 0), kBlack);
}

TEST(Bitmap, PixelBlockIsEveryRowBottomUpAndWritingItKeepsTheLayout) {
  // Three 24-bit pixels a row: 9 bytes and 3 of padding.
  Bitmap b = makeBitmap(PixelFormat::Format24Bit, 3, 2,
                        {makeColour(1, 2, 3), kBlack, kBlack, makeColour(4, 5, 6), kBlack, kBlack});
  const std::span<const std::uint8_t> block = std::as_const(b).pixelBlock();
  ASSERT_EQ(block.size(), 24u);
  // The block starts with the bottom row, here row 1; the top row follows one stride, 12 bytes,
  // later.
  EXPECT_EQ(block.data(), std::as_const(b).row(1));
  EXPECT_EQ(block[12], 3);  // the top row, blue first
  // Blue of the bottom-left pixel, (4, 5, 6).
  EXPECT_EQ(block[0], 6);
  // Writing the block of a copy gives it its own pixels.
  Bitmap copy = b;
  copy.pixelBlockForOverwrite()[0] = 9;
  EXPECT_FALSE(copy.sharesPixelsWith(b));
  EXPECT_EQ(b.pixel(0, 1), makeColour(4, 5, 6));
  EXPECT_EQ(copy.pixel(0, 1), makeColour(4, 5, 9));
  // Unlike row(y), the block leaves the display's layout as it is.
  Bitmap device;
  device.setSizeForOverwrite(2, 2);
  std::span<std::uint8_t> deviceBlock = device.pixelBlockForOverwrite();
  // Four pixels of 4 bytes: the device layout already takes the space of the 32-bit one.
  EXPECT_EQ(deviceBlock.size(), 16u);
  EXPECT_EQ(device.pixelFormat(), PixelFormat::FormatDevice);
  // Contrast with the block above: this call does fix the layout.
  device.row(0);
  EXPECT_EQ(device.pixelFormat(), PixelFormat::Format32Bit);
  EXPECT_TRUE(Bitmap().pixelBlock().empty());
}

TEST(Bitmap, CopyFromTakesTransparencyAndPalette) {
  // The pixel stores index 1, so (9, 8, 7) can come out of the copy only if the palette came
  // along.
  Bitmap source = makeBitmap(PixelFormat::Format8Bit, 1, 1, {1}, {{0, 0, 0}, {9, 8, 7}});
  source.setTransparent(true);
  source.setTransparentColour(makeColour(1, 2, 3));
  Bitmap copy;
  copy.copyFrom(source);
  EXPECT_TRUE(copy.transparent());
  EXPECT_EQ(copy.transparentColour(), makeColour(1, 2, 3));
  EXPECT_EQ(copy.palette(), source.palette());
  EXPECT_EQ(copy.pixel(0, 0), makeColour(9, 8, 7));
}

TEST(Bitmap, AutomaticTransparentColourIsTheBottomLeftPixel) {
  Bitmap b =
      makeBitmap(PixelFormat::Format24Bit, 2, 2, {kBlack, kBlack, makeColour(5, 6, 7), kBlack});
  // Pixels are listed from the top row down, so the third of the four is the bottom-left one.
  EXPECT_EQ(b.transparentColour(), makeColour(5, 6, 7));
  b.setTransparentColour(makeColour(1, 1, 1));
  EXPECT_FALSE(b.transparentColourIsAutomatic());
  EXPECT_EQ(b.transparentColour(), makeColour(1, 1, 1));
  // Setting the automatic value drops the chosen colour, and the pixel decides again.
  b.setTransparentColour(kAutomaticTransparentColour);
  EXPECT_EQ(b.transparentColour(), makeColour(5, 6, 7));
  // A two-colour bitmap's automatic colour is white.
  Bitmap mono = makeBitmap(PixelFormat::Format1Bit, 1, 1, {0}, blackWhitePalette());
  // The single pixel is black, which shows that the pixel is not consulted here.
  EXPECT_EQ(mono.transparentColour(), kWhite);
}

TEST(Bitmap, ConversionsFollowTheirRules) {
  const ColourValue c = makeColour(0x9C, 0x5A, 0x3F);
  struct Case {
    PixelFormat to;
    ColourValue expected;
    const Palette* palette;
  };
  // The indexed results are the nearest palette entries by squared distance from (156, 90, 63).
  // The halftone cube has steps of 51, so 156 goes to 153, 90 to 102 and 63 to 51. For 4 bits,
  // (128, 128, 0) is 6197 away, where a grey of (128, 128, 128) would be 6453. For 1 bit, black is
  // 36405 away and white 73890.
  const Case cases[] = {
      {PixelFormat::Format32Bit, c, nullptr},
      {PixelFormat::Format24Bit, c, nullptr},
      // 5-6-5 and 5-5-5 cuts, widened again to the nearest 8-bit value:
      // 0x9C -> 19 -> 156, 0x5A -> 22 (6 bits) -> 89 or 11 -> 90, 0x3F -> 7 -> 58.
      {PixelFormat::Format16Bit, makeColour(156, 89, 58), nullptr},
      {PixelFormat::Format15Bit, makeColour(156, 90, 58), nullptr},
      {PixelFormat::Format8Bit, makeColour(153, 102, 51), &halftonePalette()},
      {PixelFormat::Format4Bit, makeColour(128, 128, 0), &standardPalette16()},
      {PixelFormat::Format1Bit, kBlack, &blackWhitePalette()},
  };
  for (const Case& k : cases) {
    // A fresh 24-bit bitmap for each case keeps the rounding of one conversion out of the next.
    Bitmap b = makeBitmap(PixelFormat::Format24Bit, 1, 1, {c});
    b.setPixelFormat(k.to);
    EXPECT_EQ(b.pixelFormat(), k.to);
    EXPECT_EQ(b.pixel(0, 0), k.expected) << layoutLabel(k.to);
    // The indexed targets bring a palette; the others must end up with none.
    if (k.palette)
      EXPECT_EQ(b.palette(), *k.palette) << layoutLabel(k.to);
    else
      EXPECT_TRUE(b.palette().empty());
  }
}

TEST(Bitmap, TrueColourRoundTripsAreExact) {
  const auto bytes = test::randomBytes(7 * 5 * 3, 11);
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i < bytes.size(); i += 3)
    pixels.push_back(makeColour(bytes[i], bytes[i + 1], bytes[i + 2]));
  Bitmap b = makeBitmap(PixelFormat::Format24Bit, 7, 5, pixels);
  const auto before = rgbPixels(b);
  // The same bitmap goes through the whole chain, so a loss in one step would show in the later
  // ones too.
  for (PixelFormat f :
       {PixelFormat::Format32Bit, PixelFormat::FormatDevice, PixelFormat::Format24Bit}) {
    b.setPixelFormat(f);
    EXPECT_EQ(rgbPixels(b), before) << layoutLabel(f);
  }
  // Widening 15- and 16-bit pixels and cutting them again gives them back.
  b.setPixelFormat(PixelFormat::Format16Bit);
  // The first cut to 16 bits does lose colour, so the comparison starts after it. For instance
  // 0x9C becomes 19, which widens to 156 and cuts to 19 again.
  const auto cut = rgbPixels(b);
  b.setPixelFormat(PixelFormat::Format32Bit);
  b.setPixelFormat(PixelFormat::Format16Bit);
  EXPECT_EQ(rgbPixels(b), cut);
}

TEST(Bitmap, IndexedToTrueColourAndBackTakesTheHalftonePalette) {
  const Palette own{{10, 200, 30}, {250, 5, 5}};
  Bitmap b = makeBitmap(PixelFormat::Format8Bit, 2, 1, {0, 1}, own);
  b.setPixelFormat(PixelFormat::Format24Bit);
  EXPECT_EQ(b.pixel(0, 0), makeColour(10, 200, 30));
  // True colour drops the palette, so the way back cannot find the old entries and uses the
  // halftone ones.
  EXPECT_TRUE(b.palette().empty());
  b.setPixelFormat(PixelFormat::Format8Bit);
  EXPECT_EQ(b.palette(), halftonePalette());
  // Nearest cube levels: 10 goes to 0, 200 to 204, and 30 to 51, being 21 away from it and 30 away
  // from 0.
  EXPECT_EQ(b.pixel(0, 0), makeColour(0, 204, 51));
  EXPECT_EQ(b.pixel(1, 0), makeColour(255, 0, 0));
}

TEST(Bitmap, TwoColourConversionUsesTheFirstTwoPaletteEntries) {
  // Green lies at a squared distance of 200 * 200 + 255 * 255 = 105025 from both of the first two
  // entries, which makes a true tie.
  const Palette own{{200, 0, 0}, {0, 0, 200}, {0, 255, 0}};
  Bitmap b = makeBitmap(PixelFormat::Format4Bit, 3, 1, {0, 1, 2}, own);
  b.setPixelFormat(PixelFormat::Format1Bit);
  EXPECT_EQ(b.palette(), Palette(own.begin(), own.begin() + 2));
  EXPECT_EQ(b.pixel(0, 0), makeColour(200, 0, 0));
  EXPECT_EQ(b.pixel(1, 0), makeColour(0, 0, 200));
  // Green is as far from both: the first entry wins.
  EXPECT_EQ(b.pixel(2, 0), makeColour(200, 0, 0));
  // From the device layout the palette is black and white.
  Bitmap device;
  device.setSize(1, 1);
  device.setPixelFormat(PixelFormat::Format1Bit);
  EXPECT_EQ(device.palette(), blackWhitePalette());
  // The pixel was white from setSize and finds an exact match.
  EXPECT_EQ(device.pixel(0, 0), kWhite);
}

TEST(Bitmap, CustomLayoutCannotBeSet) {
  Bitmap b;
  b.setSize(1, 1);
  EXPECT_EQ(errorOf([&] { b.setPixelFormat(PixelFormat::FormatCustom); }),
            kInvalidPixelFormatMessage);
  // The refused call must leave the layout unchanged.
  EXPECT_EQ(b.pixelFormat(), PixelFormat::FormatDevice);
}

TEST(Bitmap, PaletteWriteKeepsIndices) {
  Bitmap b = makeBitmap(PixelFormat::Format8Bit, 2, 1, {1, 0}, {{0, 0, 0}, {255, 255, 255}});
  // Index 1 now shows (2, 2, 2) and index 0 shows (1, 1, 1): no nearest match is sought for the
  // old colours.
  b.setPalette({{1, 1, 1}, {2, 2, 2}});
  EXPECT_EQ(b.pixel(0, 0), makeColour(2, 2, 2));
  EXPECT_EQ(b.pixel(1, 0), makeColour(1, 1, 1));
}

TEST(Bitmap, OutOfMemoryIsAnErrorWithAMessage) {
  Bitmap b;
  b.setPixelFormat(PixelFormat::Format32Bit);
  // At 4 bytes a pixel this asks for 40,000,000,000 bytes, more than 32 bits can count, so a size
  // computed in int would already be wrong.
  EXPECT_EQ(errorOf([&] { b.setSize(100000, 100000); }), kOutOfMemoryMessage);
  EXPECT_TRUE(b.isEmpty());
}

// The constant-time halftone search must agree with a plain scan.
TEST(NearestColour, HalftoneSearchMatchesAFullScan) {
  const Palette& palette = halftonePalette();
  const NearestColour fast(palette);
  auto scan = [&](int r, int g, int b) {
    int best = INT32_MAX, index = 0;
    for (int i = 0; i < 256; ++i) {
      const int dr = r - palette[i].red, dg = g - palette[i].green, db = b - palette[i].blue;
      const int d = dr * dr + dg * dg + db * db;
      // The strict comparison keeps the lowest index on a tie. The test compares indices and not
      // distances, so the fast search has to settle ties the same way.
      if (d < best) best = d, index = i;
    }
    return index;
  };
  // The fixed seed gives the same colours on each run, so a failure can be repeated.
  std::mt19937 random(5);
  for (int i = 0; i < 200000; ++i) {
    const int r = static_cast<int>(random() % 256), g = static_cast<int>(random() % 256),
              b = static_cast<int>(random() % 256);
    ASSERT_EQ(fast.indexOf(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                           static_cast<std::uint8_t>(b)),
              scan(r, g, b))
        << r << "," << g << "," << b;
  }
  // Near-greys, where cube and grey entries compete.
  for (int v = 0; v < 256; ++v)
    for (int d : {-3, 0, 2}) {
      // Clamping keeps the shifted green a valid byte: 0 - 3 becomes 0 and 255 + 2 becomes 255.
      const int g = std::clamp(v + d, 0, 255);
      ASSERT_EQ(fast.indexOf(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(v)),
                scan(v, g, v));
    }
}

TEST(StandardPalettes, HalftoneHasTheCubeAndFortyDistinctGreys) {
  const Palette& p = halftonePalette();
  ASSERT_EQ(p.size(), 256u);
  // The cube index is 36 * red + 6 * green + blue in steps of 51, so levels 5, 1 and 2 give entry
  // 188, (255, 51, 102).
  EXPECT_EQ(p[36 * 5 + 6 * 1 + 2], (PaletteEntry{255, 51, 102}));
  // The cube fills 6 * 6 * 6 = 216 entries; the greys take the remaining 40.
  for (std::size_t i = 216; i < 256; ++i) {
    EXPECT_EQ(p[i].red, p[i].green);
    EXPECT_EQ(p[i].red, p[i].blue);
    // Greys that are multiples of 51 are already in the cube, so another one here would be a
    // duplicate.
    EXPECT_NE(p[i].red % 51, 0) << i;
    // Strictly rising values prove the greys distinct. Entry 216 is left out because the one
    // before it belongs to the cube.
    if (i > 216) {
      EXPECT_GT(p[i].red, p[i - 1].red);
    }
  }
  EXPECT_EQ(standardPalette16().size(), 16u);
}

}  // namespace
}  // namespace pixmend
