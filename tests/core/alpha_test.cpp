/*
 * Checks how bitmaps carry alpha, either in the fourth byte of a 32-bit pixel or in palette
 * entries, and how it is lost or kept when they are copied, resized, converted, flattened or
 * packed as a DIB. Most tests start from the same three pixels, with alpha 255, 128 and 0, so that
 * opaque, blended and hidden colours each show in the expected bytes. Levels are stored straight,
 * not multiplied by alpha, which is why the transparent pixel still has a blue to read back.
 */
#include "core/alpha.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/pixel_rows.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::makeBitmap;
using test::makeRgbaBitmap;
using test::rgbaPixels;
using test::rgbPixels;

// Reads a little-endian 32-bit value, the byte order of DIB headers, whatever the host's own
// order. Widening each byte first keeps a top byte of 128 or more from being shifted into the sign
// bit of an int.
std::uint32_t word(const std::uint8_t* p) {
  return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Opaque red, half-transparent green, transparent blue (its colour hidden).
const std::vector<std::uint8_t> kThreeAlphas = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};

TEST(AlphaLayout, IsLabelledAs32BitAndKeepsItsAlphaThroughCopies) {
  Bitmap b = makeRgbaBitmap(3, 1, kThreeAlphas);
  EXPECT_EQ(b.bitsPerPixel(), 32);
  EXPECT_EQ(layoutLabel(b.pixelFormat()), "(32bit)");
  EXPECT_TRUE(carriesAlpha(b));
  const Bitmap copy = b;
  EXPECT_TRUE(copy.sharesPixelsWith(b));
  // Byte 3 is the first pixel's alpha. Writing through b while the pixels are shared must give b
  // its own buffer, so the copy still reads 255.
  b.row(0)[3] = 7;
  EXPECT_EQ(copy.alphaAt(0, 0), 255);
  EXPECT_EQ(b.alphaAt(0, 0), 7);
  EXPECT_EQ(rgbaPixels(copy), kThreeAlphas);
  EXPECT_EQ(copy.pixel(2, 0), makeColour(0, 0, 255));  // the straight colour
}

TEST(AlphaLayout, ConversionsKeepAlphaOrLayPixelsOverWhite) {
  const Bitmap rgba = makeRgbaBitmap(3, 1, kThreeAlphas);
  Bitmap flat = rgba;
  // Alpha 0 turns the blue pixel white, and alpha 128 keeps green at 255 while lifting red and
  // blue from 0 to about half.
  flat.setPixelFormat(PixelFormat::Format24Bit);
  EXPECT_EQ(rgbPixels(flat), (std::vector<std::uint8_t>{255, 0, 0, overWhite(0, 128), 255,
                                                        overWhite(0, 128), 255, 255, 255}));
  Bitmap padded = rgba;
  padded.setPixelFormat(PixelFormat::Format32Bit);
  // The plain 32-bit layout also has a fourth byte, but it is padding: it is cleared, and the
  // bitmap no longer counts as carrying alpha.
  EXPECT_EQ(padded.row(0)[3], 0);
  EXPECT_FALSE(carriesAlpha(padded));

  // Opaque layouts gain alpha 255; indexed pixels take their entry's alpha.
  Bitmap opaque = makeBitmap(PixelFormat::Format24Bit, 1, 1, {makeColour(1, 2, 3)});
  opaque.setPixelFormat(PixelFormat::Format32BitAlpha);
  EXPECT_EQ(rgbaPixels(opaque), (std::vector<std::uint8_t>{1, 2, 3, 255}));
  Bitmap indexed = makeBitmap(PixelFormat::Format4Bit, 2, 1, {0, 1},
                              {PaletteEntry{10, 20, 30, 0}, PaletteEntry{40, 50, 60}});
  EXPECT_TRUE(carriesAlpha(indexed));
  EXPECT_EQ(indexed.alphaAt(0, 0), 0);
  EXPECT_EQ(indexed.alphaAt(1, 0), 255);
  indexed.setPixelFormat(PixelFormat::Format32BitAlpha);
  EXPECT_EQ(rgbaPixels(indexed), (std::vector<std::uint8_t>{10, 20, 30, 0, 40, 50, 60, 255}));
}

TEST(AlphaLayout, NewAreaOfAResizeIsOpaqueWhite) {
  Bitmap b = makeRgbaBitmap(1, 1, {9, 9, 9, 0});
  // Only the added pixel is filled; the existing one keeps its colour and its alpha of 0.
  b.setSize(2, 1);
  EXPECT_EQ(rgbaPixels(b), (std::vector<std::uint8_t>{9, 9, 9, 0, 255, 255, 255, 255}));
}

TEST(AlphaLayout, OpacityIsJudgedOnThePixelsAndTheEntriesTheyUse) {
  struct Case {
    const char* name;
    Bitmap bitmap;
    bool opaque;
  };
  // Entry 0 is opaque and entry 1 transparent, so the same palette gives either answer depending
  // on which index the single pixel holds.
  const Palette unusedTransparent = {PaletteEntry{1, 1, 1}, PaletteEntry{2, 2, 2, 0}};
  const Case cases[] = {
      {"24-bit", makeBitmap(PixelFormat::Format24Bit, 1, 1, {0}), true},
      {"alpha all 255", makeRgbaBitmap(2, 1, {1, 2, 3, 255, 4, 5, 6, 255}), true},
      {"one alpha 254", makeRgbaBitmap(2, 1, {1, 2, 3, 255, 4, 5, 6, 254}), false},
      {"transparent entry unused",
       makeBitmap(PixelFormat::Format8Bit, 1, 1, {0}, unusedTransparent), true},
      {"transparent entry used", makeBitmap(PixelFormat::Format8Bit, 1, 1, {1}, unusedTransparent),
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(isFullyOpaque(c.bitmap), c.opaque) << c.name;
}

TEST(AlphaLayout, DropOpaqueAlphaGivesTodaysLayoutOnlyWhenEveryPixelIsOpaque) {
  Bitmap opaque = makeRgbaBitmap(2, 1, {1, 2, 3, 255, 4, 5, 6, 255});
  dropOpaqueAlpha(opaque);
  EXPECT_EQ(opaque.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(rgbPixels(opaque), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  Bitmap soft = makeRgbaBitmap(3, 1, kThreeAlphas);
  // One pixel below 255 is enough to leave the whole bitmap as it was, since going to 24 bits
  // would lose its alpha.
  dropOpaqueAlpha(soft);
  EXPECT_EQ(soft.pixelFormat(), PixelFormat::Format32BitAlpha);
  EXPECT_EQ(rgbaPixels(soft), kThreeAlphas);
}

TEST(AlphaLayout, FlattenOverLaysPixelsOverTheBackground) {
  const ColourValue background = makeColour(0, 0, 200);
  Bitmap rgba = makeRgbaBitmap(3, 1, kThreeAlphas);
  flattenOver(rgba, background);
  EXPECT_EQ(rgba.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(rgbPixels(rgba),
            (std::vector<std::uint8_t>{255, 0, 0, 0, 128, overLevel(0, 128, 200), 0, 0, 200}));
  Bitmap indexed = makeBitmap(PixelFormat::Format8Bit, 2, 1, {0, 1},
                              {PaletteEntry{10, 20, 30, 0}, PaletteEntry{40, 50, 60}});
  // An indexed bitmap is flattened without leaving its layout: the transparent entry takes the
  // background colour and the opaque one stays 40, 50, 60.
  flattenOver(indexed, background);
  EXPECT_EQ(indexed.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_FALSE(carriesAlpha(indexed));
  EXPECT_EQ(rgbPixels(indexed), (std::vector<std::uint8_t>{0, 0, 200, 40, 50, 60}));
}

TEST(AlphaLayout, PackedDibHasAVersion5HeaderWithAnAlphaMask) {
  const Bitmap rgba = makeRgbaBitmap(3, 1, kThreeAlphas);
  const std::vector<std::uint8_t> dib = rgba.packedDib();
  // The header takes 124 bytes and three pixels of four bytes take 12. The colour masks lie inside
  // the header, so nothing stands between it and the pixels.
  ASSERT_EQ(dib.size(), 124u + 12u);
  EXPECT_EQ(word(dib.data()), 124u);
  EXPECT_EQ(word(dib.data() + 16), 3u);  // bit fields
  // The red mask at offset 40 selects the third byte of a little-endian pixel, and the alpha mask
  // at 52 the fourth. The second pixel's alpha is therefore at 124 + 4 + 3 = 131.
  EXPECT_EQ(word(dib.data() + 40), 0x00FF0000u);
  EXPECT_EQ(word(dib.data() + 52), 0xFF000000u);
  EXPECT_EQ(dib[124 + 4 + 3], 128);  // the second pixel's alpha
}

}  // namespace
}  // namespace pixmend
