/*
 * Pins down the exact output of the reductions to 8-bit colour. Small hand-computed pictures go
 * through DibImage, the bottom-up form the conversions work on, and return as bitmaps whose
 * palettes and indices are compared one by one; random pictures check general properties instead.
 * The later tests call reduceColours, which picks a method by number, and cover what it leaves
 * alone, how it fails and how it handles transparency. With alpha, the clear pixels must end up on
 * a single palette entry without influencing the visible ones.
 */
#include "imageops/colour_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imageops/adaptive_palette.h"
#include "imageops/dib_image.h"
#include "imageops/half_tone.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::makeBitmap;

// Green and blue have a level at exactly 128, but red falls between its levels 102 and 153, so
// this grey makes red alone produce a rounding error.
constexpr ColourValue kGrey = makeColour(128, 128, 128);

// Indices of an 8-bit bitmap, rows top to bottom.
std::vector<int> indices(const Bitmap& b) {
  std::vector<int> out;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) out.push_back(b.row(y)[x]);
  return out;
}

// Runs a conversion the way it expects its input: the bitmap is copied into a DibImage, changed
// there in place and turned back. The source stays as it was.
Bitmap convert(const Bitmap& source, void (*conversion)(DibImage&)) {
  DibImage image;
  image.assign(source);
  conversion(image);
  return image.toBitmap();
}

// For 24-bit bitmaps the values given to makeBitmap are colours; for the indexed layouts used
// further down they are palette indices.
Bitmap filled(int width, int height, ColourValue colour) {
  return makeBitmap(PixelFormat::Format24Bit, width, height,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), colour));
}

// An entry's index is 35 * red + 5 * green + blue, with 6 red, 7 green and 5 blue levels. That
// fills 6 * 7 * 5 = 210 entries, 0 to 209, and five extra colours follow at 210 to 214. RgbQuad
// lists blue first, so entry 122 = 35 * 3 + 5 * 3 + 2 has red 153.
TEST(HalfTonePalette, LevelsAndExtraEntries) {
  const auto& p = halfTonePalette();
  EXPECT_EQ(p[0], (RgbQuad{0, 0, 0, 0}));
  EXPECT_EQ(p[209], (RgbQuad{255, 255, 255, 0}));
  EXPECT_EQ(p[122], (RgbQuad{128, 128, 153, 0}));  // r 3, g 3, b 2
  EXPECT_EQ(p[87], (RgbQuad{128, 128, 102, 0}));   // r 2, g 3, b 2
  EXPECT_EQ(p[35 * 1 + 5 * 6 + 4], (RgbQuad{255, 255, 51, 0}));
  EXPECT_EQ(p[210], (RgbQuad{0, 0, 128, 0}));
  EXPECT_EQ(p[213], (RgbQuad{192, 192, 192, 0}));
  EXPECT_EQ(p[214], (RgbQuad{128, 128, 128, 0}));
}

TEST(ConvertToHalfTone, SerpentineErrorFeedbackOnGrey) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<int> expected;  // rows top to bottom
  };
  // Entry 214 is exactly this grey, yet it is not chosen: the pixels alternate between 122 (red
  // 153, too bright) and 87 (red 102, too dark), the error of one pixel tipping the next the other
  // way.
  const Case cases[] = {
      {"one row", 4, 1, {122, 87, 122, 87}},
      // The bottom row runs first, left to right; the top row right to left.
      {"two rows", 4, 2, {87, 122, 87, 122, 122, 87, 122, 87}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap out = convert(filled(c.width, c.height, kGrey), ConvertToHalfTone);
    EXPECT_EQ(out.pixelFormat(), PixelFormat::Format8Bit);
    EXPECT_EQ(out.palette().size(), 215u);
    EXPECT_EQ(indices(out), c.expected);
  }
}

TEST(ConvertToHalfTone, BlackAndWhiteStayExact) {
  // Both colours are exact levels and leave no error to pass on, so neither row may disturb the
  // other. White is 35 * 5 + 5 * 6 + 4 = 209.
  const Bitmap source =
      makeBitmap(PixelFormat::Format24Bit, 3, 2, {kWhite, kWhite, kWhite, kBlack, kBlack, kBlack});
  const Bitmap out = convert(source, ConvertToHalfTone);
  EXPECT_EQ(indices(out), (std::vector<int>{209, 209, 209, 0, 0, 0}));
  EXPECT_EQ(out.palette().size(), 215u);
}

// The fixed thresholds, not the nearest level: red 230 goes to 204, green 233
// to 214, blue 223 to 192.
TEST(ConvertToHalfTone, FixedThresholds) {
  struct Case {
    ColourValue colour;
    int index;
  };
  // Each pair holds the last value below a threshold and the first one at it. Red 230 is nearer to
  // 255 (25 away) than to 204 (26 away) but still gets level 4, index 140; 231 gets level 5, index
  // 175. The second pair crosses all three thresholds together and jumps from 0 to 35 + 5 + 1 =
  // 41.
  const Case cases[] = {{makeColour(230, 0, 0), 35 * 4}, {makeColour(231, 0, 0), 35 * 5},
                        {makeColour(25, 21, 31), 0},     {makeColour(26, 22, 32), 35 + 5 + 1},
                        {makeColour(0, 233, 0), 5 * 5},  {makeColour(0, 234, 0), 5 * 6},
                        {makeColour(0, 0, 223), 3},      {makeColour(0, 0, 224), 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // A picture of one pixel has no neighbour to receive an error from, so the thresholds are seen
    // alone.
    EXPECT_EQ(indices(convert(filled(1, 1, c.colour), ConvertToHalfTone)),
              std::vector<int>{c.index});
  }
}

// An indexed source gives the colours its table names.
TEST(ConvertToHalfTone, IndexedSourceUsesItsColourTable) {
  // White comes first and black second, so treating the raw indices 0 and 1 as dark and light, or
  // passing them through, would give a wrong result.
  const Palette palette = {{255, 255, 255}, {0, 0, 0}};
  const Bitmap source = makeBitmap(PixelFormat::Format4Bit, 3, 1, {0, 1, 0}, palette);
  EXPECT_EQ(indices(convert(source, ConvertToHalfTone)), (std::vector<int>{209, 0, 209}));
}

// One picture with the palette and the indices it must give. The order of the palette is part of
// the expectation, and pixels and indices run top to bottom.
struct AdaptiveCase {
  const char* name;
  int width, height;
  std::vector<std::uint32_t> pixels;
  Palette palette;
  std::vector<int> indices;
};

TEST(ConvertTrueColorTo8BitRGBLow, HistogramSplits) {
  const ColourValue red = makeColour(255, 0, 0), blue = makeColour(0, 0, 255);
  // Colours are counted in cells of 5 red, 6 green and 5 blue bits, and the dropped low bits are
  // averaged and added back. So 100, 150, 200 returns unchanged: 96 + 4, 148 + 2 and 200 + 0.
  // Black and 1, 0, 0 fall into the same cell and share one entry.
  const AdaptiveCase cases[] = {
      {"three red, one blue",
       2,
       2,
       {red, red, red, blue},
       {{255, 0, 0}, {0, 0, 255}},
       {0, 0, 0, 1}},
      {"one colour",
       2,
       1,
       {makeColour(100, 150, 200), makeColour(100, 150, 200)},
       {{100, 150, 200}},
       {0, 0}},
      // One cell; its red is 0 + 1 div 2.
      {"0,0,0 and 1,0,0", 2, 1, {kBlack, makeColour(1, 0, 0)}, {{0, 0, 0}}, {0, 0}},
      // Above the mean first: white gets index 0.
      {"black and white", 2, 1, {kBlack, kWhite}, {{255, 255, 255}, {0, 0, 0}}, {1, 0}},
  };
  for (const AdaptiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap out = convert(makeBitmap(PixelFormat::Format24Bit, c.width, c.height, c.pixels),
                               ConvertTrueColorTo8BitRGBLow);
    EXPECT_EQ(out.pixelFormat(), PixelFormat::Format8Bit);
    // The comparison includes the length: two colours give a palette of two entries, not one
    // padded to 256.
    EXPECT_EQ(out.palette(), c.palette);
    EXPECT_EQ(indices(out), c.indices);
  }
}

// A cell's colour adds the mean of the low bits it drops, by integer division.
TEST(ConvertTrueColorTo8BitRGBLow, CellColourTakesTheMeanOfDroppedBits) {
  // Green drops only two bits, so 3 is the largest green that still falls into the same cell as 2;
  // red and blue drop three bits and have room up to 7.
  const Bitmap out = convert(
      makeBitmap(PixelFormat::Format24Bit, 2, 1, {makeColour(1, 2, 3), makeColour(2, 3, 4)}),
      ConvertTrueColorTo8BitRGBLow);
  // One cell: red 0 + 3 div 2 = 1, green 0 + 5 div 2 = 2 (low bits 2 and 3), blue 0 + 7 div 2 = 3.
  EXPECT_EQ(out.palette(), (Palette{{1, 2, 3}}));
}

// At most 256 entries, and every pixel maps to the entry of its cell: pixels
// of one cell share an index.
TEST(ConvertTrueColorTo8BitRGBLow, RandomImageProperties) {
  // 128 * 96 = 12288 random pixels spread over enough cells to use up all 256 entries, which the
  // size check below relies on.
  const int width = 128, height = 96;
  const std::vector<std::uint8_t> bytes =
      test::randomBytes(static_cast<std::size_t>(width * height) * 3, 11);
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i < bytes.size(); i += 3)
    pixels.push_back(makeColour(bytes[i], bytes[i + 1], bytes[i + 2]));
  const Bitmap out = convert(makeBitmap(PixelFormat::Format24Bit, width, height, pixels),
                             ConvertTrueColorTo8BitRGBLow);
  EXPECT_EQ(out.palette().size(), 256u);
  // One slot for each of the 32 * 64 * 32 = 65536 cells; -1 marks a cell no pixel has fallen into
  // yet.
  std::vector<int> indexOfCell(65536, -1);
  double error = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const ColourValue c = pixels[static_cast<std::size_t>(y * width + x)];
      // Packs the upper bits of the three channels into one number. White gives 31 * 2048 + 63 *
      // 32 + 31 = 65535, the last slot of the table.
      const int cell = (redOf(c) >> 3) * 2048 + (greenOf(c) >> 2) * 32 + (blueOf(c) >> 3);
      const int index = out.row(y)[x];
      ASSERT_LT(index, 256);
      // The first pixel of a cell records its index, and later pixels of that cell must agree with
      // it.
      if (indexOfCell[static_cast<std::size_t>(cell)] < 0)
        indexOfCell[static_cast<std::size_t>(cell)] = index;
      ASSERT_EQ(indexOfCell[static_cast<std::size_t>(cell)], index);
      const PaletteEntry& e = out.palette()[static_cast<std::size_t>(index)];
      error += std::abs(e.red - redOf(c)) + std::abs(e.green - greenOf(c)) +
               std::abs(e.blue - blueOf(c));
    }
  // 256 boxes over a uniform cube: each side cut about 2.7 times.
  EXPECT_LT(error / (width * height * 3), 30.0);
}

TEST(ConvertTrueColorTo8BitRGBLow, EightBitImageIsUnchanged) {
  const Palette palette = {{1, 2, 3}, {4, 5, 6}};
  // The indices run 1, 0, so a palette rebuilt in order of first use would show up as swapped
  // entries.
  const Bitmap source = makeBitmap(PixelFormat::Format8Bit, 2, 1, {1, 0}, palette);
  const Bitmap out = convert(source, ConvertTrueColorTo8BitRGBLow);
  EXPECT_EQ(out.palette(), palette);
  EXPECT_EQ(indices(out), (std::vector<int>{1, 0}));
}

TEST(DibImage, KeepsIndexedLayoutsAndWidensTheOthers) {
  const Palette palette = {{10, 20, 30}, {40, 50, 60}};
  for (PixelFormat format :
       {PixelFormat::Format1Bit, PixelFormat::Format4Bit, PixelFormat::Format8Bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    // Nine pixels do not end on a byte boundary at 1 or 4 bits, so a row has a partly used last
    // byte, and the pattern differs from row to row to expose a wrong row order.
    const Bitmap source =
        makeBitmap(format, 9, 3, std::vector<std::uint32_t>{1, 0, 1, 1, 0, 0, 1, 0, 1,  //
                                                            0, 0, 0, 1, 1, 1, 0, 0, 0,  //
                                                            1, 1, 0, 0, 1, 1, 0, 0, 1},
                   palette);
    DibImage image;
    image.assign(source);
    EXPECT_EQ(image.bitCount(), bitsPerPixelOf(format));
    // The count is that of the entries supplied, not the 16 or 256 that the deeper layouts could
    // address.
    EXPECT_EQ(image.colorsUsed(), 2);
    const Bitmap back = image.toBitmap();
    EXPECT_EQ(back.pixelFormat(), format);
    EXPECT_EQ(back.palette(), palette);
    EXPECT_EQ(test::rgbPixels(back), test::rgbPixels(source));
    // Bottom-up: memory row 0 is the bottom line.
    EXPECT_EQ(
        std::memcmp(image.memoryRow(0), source.row(2), static_cast<std::size_t>(image.stride())),
        0);
  }
  for (PixelFormat format :
       {PixelFormat::Format15Bit, PixelFormat::Format16Bit, PixelFormat::Format32Bit,
        PixelFormat::FormatDevice, PixelFormat::Format24Bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    Bitmap source = makeBitmap(PixelFormat::Format24Bit, 5, 2,
                               {kWhite, kBlack, makeColour(248, 0, 8), kGrey, kWhite, kBlack,
                                kBlack, kBlack, kWhite, makeColour(8, 16, 248)});
    // Converting may drop low bits, but the comparison below uses the source as it is after this
    // call, so only losses inside DibImage would show.
    source.setPixelFormat(format);
    DibImage image;
    image.assign(source);
    EXPECT_EQ(image.bitCount(), 24);
    const Bitmap back = image.toBitmap();
    EXPECT_EQ(back.pixelFormat(), PixelFormat::Format24Bit);
    EXPECT_EQ(test::rgbPixels(back), test::rgbPixels(source));
  }
}

TEST(ReduceColours, MethodsGiveEightBitsAndOthersNothing) {
  const Bitmap photo = filled(8, 8, makeColour(100, 150, 200));
  for (int method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    // A fresh copy for each method, because a picture that is already 8-bit can be left alone,
    // which would hide a method that does nothing.
    Bitmap display = photo;
    reduceColours(display, method);
    EXPECT_EQ(display.pixelFormat(), PixelFormat::Format8Bit);
    EXPECT_EQ(display.width(), 8);
  }
  // The numbers just outside the valid range are ignored without an error, and the picture keeps
  // its 24 bits.
  for (int method : {-1, 3}) {
    Bitmap display = photo;
    reduceColours(display, method);
    EXPECT_EQ(display.pixelFormat(), PixelFormat::Format24Bit);
  }
}

TEST(ReduceColours, JpegRoundTripLeavesEightBitsAlone) {
  const Palette palette = {{1, 2, 3}, {4, 5, 6}};
  Bitmap display = makeBitmap(PixelFormat::Format8Bit, 2, 1, {1, 0}, palette);
  // Going through JPEG would lose exact colours, so a picture that is already 8-bit must keep both
  // its palette and its indices.
  reduceColours(display, kReduceThroughJpeg);
  EXPECT_EQ(display.palette(), palette);
  EXPECT_EQ(indices(display), (std::vector<int>{1, 0}));
}

TEST(ReduceColours, JpegRoundTripFailureKeepsTheImage) {
  Bitmap display = filled(1, 1, kGrey);
  // JPEG stores width and height in 16 bits, at most 65535, so a picture 70000 wide cannot make
  // the round trip.
  display.setSize(70000, 10);
  try {
    reduceColours(display, kReduceThroughJpeg);
    FAIL() << "no error";
  } catch (const ColourReductionError& e) {
    // The whole message is compared, including its CR LF line break.
    EXPECT_STREQ(e.what(),
                 "対象の画像サイズが大きすぎます。\r\n申し訳ありませんが減色できません。");
  }
  // The failed call must leave the caller's picture as it was, not half converted.
  EXPECT_EQ(display.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(display.width(), 70000);
}

// A picture with alpha: the clear pixels (alpha below 128) share one entry
// with alpha 0, and the visible ones come out as the same picture without
// alpha does, whatever colour the clear ones hide. The clear pixels lie at
// the start of each row, where the reduction sees the row's first visible
// colour in their place.
TEST(ReduceColours, PictureWithAlphaKeepsOneTransparentEntry) {
  const int width = 24, height = 16, clearColumns = 4;
  // The first three values count as clear and the last three as visible; 127 and 128 sit on either
  // side of the threshold.
  constexpr std::uint8_t kAlphas[] = {0, 60, 127, 128, 200, 255};
  std::vector<std::uint8_t> rgba, hidden;
  std::vector<std::uint32_t> reference;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The clear columns 0 to 3 take the colour of column 4, the first visible one. At x = 1 seen
      // is 4 and red is 40, the same as at x = 4.
      const int seen = std::max(x, clearColumns);
      const std::uint8_t r = static_cast<std::uint8_t>(seen * 10),
                         g = static_cast<std::uint8_t>(y * 15),
                         b = static_cast<std::uint8_t>(seen * y % 256);
      const std::uint8_t alpha = x < clearColumns ? kAlphas[(x + y) % 3] : kAlphas[3 + (x + y) % 3];
      rgba.insert(rgba.end(), {r, g, b, alpha});
      // The second picture has the same alpha but other colours under its clear pixels; its
      // visible pixels are identical.
      if (x < clearColumns)
        hidden.insert(hidden.end(), {255, 0, static_cast<std::uint8_t>(x * 60), alpha});
      else
        hidden.insert(hidden.end(), {r, g, b, alpha});
      reference.push_back(makeColour(r, g, b));
    }
  for (int method : {kReduceThroughJpeg, kReduceFixedPalette, kReduceAdaptive}) {
    SCOPED_TRACE(method);
    Bitmap display = test::makeRgbaBitmap(width, height, rgba);
    reduceColours(display, method);
    ASSERT_EQ(display.pixelFormat(), PixelFormat::Format8Bit);
    int transparentEntries = 0;
    // The clear pixels come with alpha 0, 60 and 127 but must all meet in one entry of alpha 0,
    // and no partly transparent entry may remain.
    for (const PaletteEntry& e : display.palette())
      if (e.alpha != 255) {
        EXPECT_EQ(e.alpha, 0);
        ++transparentEntries;
      }
    EXPECT_EQ(transparentEntries, 1);

    Bitmap opaque = makeBitmap(PixelFormat::Format24Bit, width, height, reference);
    reduceColours(opaque, method);
    // Pixels are compared rather than indices, since the extra transparent entry makes the two
    // palettes differ.
    const std::vector<std::uint8_t> got = test::rgbaPixels(display);
    const std::vector<std::uint8_t> expected = test::rgbaPixels(opaque);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t i = 4 * static_cast<std::size_t>(y * width + x);
        if (x < clearColumns) {
          ASSERT_EQ(got[i + 3], 0) << x << "," << y;
          continue;
        }
        // Visible pixels become fully opaque, even those that started with alpha 128 or 200.
        ASSERT_EQ(got[i + 3], 255) << x << "," << y;
        for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(got[i + k], expected[i + k]) << x << "," << y;
      }

    Bitmap other = test::makeRgbaBitmap(width, height, hidden);
    reduceColours(other, method);
    // All four channels are compared, so even the colour stored in the transparent entry may not
    // depend on what the clear pixels hid.
    EXPECT_EQ(test::rgbaPixels(other), got);
  }
}

TEST(ReduceColours, OpaqueAlphaAndIndexedTransparencyStayAsTheyAre) {
  // An alpha layout opaque everywhere reduces exactly like its 24 bits.
  const std::vector<std::uint8_t> noise = test::randomBytes(20 * 12 * 3, 8);
  std::vector<std::uint32_t> rgb, argb;
  for (std::size_t i = 0; i < noise.size(); i += 3) {
    rgb.push_back(makeColour(noise[i], noise[i + 1], noise[i + 2]));
    // Sets the alpha byte to 255 above the 24 colour bits, so both lists describe the same opaque
    // picture.
    argb.push_back(rgb.back() | 0xFF000000u);
  }
  for (int method : {kReduceThroughJpeg, kReduceFixedPalette, kReduceAdaptive}) {
    SCOPED_TRACE(method);
    Bitmap alpha = makeBitmap(PixelFormat::Format32BitAlpha, 20, 12, argb);
    Bitmap plain = makeBitmap(PixelFormat::Format24Bit, 20, 12, rgb);
    reduceColours(alpha, method);
    reduceColours(plain, method);
    EXPECT_EQ(alpha.pixelFormat(), plain.pixelFormat());
    // Equal palettes also show that no transparent entry is added when nothing is clear.
    EXPECT_EQ(alpha.palette(), plain.palette());
    EXPECT_EQ(test::rgbaPixels(alpha), test::rgbaPixels(plain));
  }
  // An 8-bit picture with its one transparent entry (as a GIF reads) is
  // already reduced: the JPEG round trip leaves it alone.
  Palette palette(256);
  // Only three entries are set; the others keep their defaults, and the full table of 256 has to
  // survive unchanged.
  palette[0] = {10, 20, 30};
  palette[1] = {40, 50, 60};
  palette[2] = {1, 2, 3, 0};
  Bitmap gif = makeBitmap(PixelFormat::Format8Bit, 3, 1, {0, 2, 1}, palette);
  reduceColours(gif, kReduceThroughJpeg);
  EXPECT_EQ(gif.palette(), palette);
  EXPECT_EQ(indices(gif), (std::vector<int>{0, 2, 1}));
}

// Noise fills all 256 entries of the adaptive palette; one of them is given
// up for the transparent pixels, its own pixels taking the nearest colour.
TEST(ReduceColours, FullAdaptivePaletteMakesRoomForTheTransparentEntry) {
  const int width = 64, height = 64;
  std::vector<std::uint8_t> rgba = test::randomBytes(width * height * 4, 12);
  // Turns random alpha into fully clear or fully opaque. Values below 32 become clear, about one
  // pixel in eight, or some 512 of the 4096.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = rgba[i] < 32 ? 0 : 255;
  std::vector<std::uint32_t> rgb;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    rgb.push_back(makeColour(rgba[i], rgba[i + 1], rgba[i + 2]));
  Bitmap opaque = makeBitmap(PixelFormat::Format24Bit, width, height, rgb);
  reduceColours(opaque, kReduceAdaptive);
  // The precondition of the test: the same colours without alpha already take all 256 entries, so
  // there is no free one for transparency.
  ASSERT_EQ(opaque.palette().size(), 256u);

  Bitmap display = test::makeRgbaBitmap(width, height, rgba);
  reduceColours(display, kReduceAdaptive);
  ASSERT_EQ(display.pixelFormat(), PixelFormat::Format8Bit);
  // Still 256, not 257, as an 8-bit index could not address one more.
  ASSERT_EQ(display.palette().size(), 256u);
  int transparentEntries = 0;
  for (const PaletteEntry& e : display.palette()) transparentEntries += e.alpha != 255 ? 1 : 0;
  EXPECT_EQ(transparentEntries, 1);
  int clear = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool expected = rgba[4 * static_cast<std::size_t>(y * width + x) + 3] == 0;
      // An opaque pixel must not land on the transparent entry either, not even one whose own
      // entry was given up.
      ASSERT_EQ(display.alphaAt(x, y) == 0, expected) << x << "," << y;
      clear += expected ? 1 : 0;
    }
  // Makes sure that the noise produced clear pixels at all, without which the loop would have
  // checked only opaque ones.
  EXPECT_GT(clear, 0);
}

}  // namespace
}  // namespace pixmend
