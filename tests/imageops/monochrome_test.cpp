#include "imageops/monochrome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace pixmend {
namespace {

using test::makeBitmap;

// One character per pixel, rows top to bottom: '#' white, '.' black.
std::string picture(const Bitmap& b) {
  std::string out;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) out += (b.row(y)[x / 8] >> (7 - x % 8) & 1) ? '#' : '.';
    out += '\n';
  }
  return out;
}

std::string mono(int width, int height, ColourValue colour) {
  Bitmap display =
      makeBitmap(PixelFormat::Format24Bit, width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), colour));
  convertToMonochrome(display);
  EXPECT_EQ(display.pixelFormat(), PixelFormat::Format1Bit);
  EXPECT_EQ(display.palette(), (Palette{{0, 0, 0}, {255, 255, 255}}));
  return picture(display);
}

TEST(ConvertToHalfToneBW, ThresholdAndErrorFeedback) {
  struct Case {
    const char* name;
    int width, height;
    ColourValue colour;
    std::string expected;
  };
  const Case cases[] = {
      {"sum 384 is white", 1, 1, makeColour(128, 128, 128), "#\n"},
      {"127,127,130 is white", 1, 1, makeColour(127, 127, 130), "#\n"},
      {"sum 383 is black", 1, 1, makeColour(127, 127, 129), ".\n"},
      {"pure red alone is black", 1, 1, makeColour(255, 0, 0), ".\n"},
      {"grey row", 4, 1, makeColour(128, 128, 128), "#.#.\n"},
      // The bottom row runs first, left to right; the top row right to left.
      {"two grey rows", 4, 2, makeColour(128, 128, 128), ".#.#\n#.#.\n"},
      {"red row", 4, 1, makeColour(255, 0, 0), "..#.\n"},
      {"dark grey row", 8, 1, makeColour(64, 64, 64), "........\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mono(c.width, c.height, c.colour), c.expected);
  }
}

TEST(ConvertToHalfToneBW, DarkGreyGainsWhiteFromTheSecondRowOn) {
  const std::string out = mono(8, 8, makeColour(64, 64, 64));
  // The last line of the text is the bottom row, processed first.
  const auto bottom = out.substr(out.size() - 9);
  EXPECT_EQ(bottom, "........\n");
  EXPECT_NE(out.substr(0, out.size() - 9).find('#'), std::string::npos);
  // About a quarter of the pixels (64 of 255) end up white.
  const auto whites = std::count(out.begin(), out.end(), '#');
  EXPECT_GE(whites, 8);
  EXPECT_LE(whites, 24);
}

TEST(ConvertToHalfToneBW, BlackAndWhiteStayAsTheyAre) {
  // A width past one byte checks the bit positions in the second byte.
  const int width = 11, height = 3;
  std::vector<std::uint32_t> pixels;
  std::string expected;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool white = (x * 7 + y * 3) % 5 < 2;
      pixels.push_back(white ? kWhite : kBlack);
      expected += white ? '#' : '.';
    }
    expected += '\n';
  }
  Bitmap display = makeBitmap(PixelFormat::Format24Bit, width, height, pixels);
  convertToMonochrome(display);
  EXPECT_EQ(picture(display), expected);
}

TEST(ConvertToHalfToneBW, IndexedSourceUsesItsColourTable) {
  const Palette palette = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}};
  Bitmap display = makeBitmap(PixelFormat::Format8Bit, 4, 1, {0, 1, 2, 2}, palette);
  convertToMonochrome(display);
  // White, black, then grey 128 with no error left: white; then black.
  EXPECT_EQ(picture(display), "#.#.\n");
}

// Transparent pixels are laid over the background first, whatever colour
// they hide; fully opaque and fully clear pixels leave no error to spread.
TEST(ConvertToHalfToneBW, PixelsWithAlphaLieOverTheBackground) {
  const std::vector<std::uint8_t> rgba = {0, 0,   0,   255, 0,   0,   0,   0,   255, 255, 255,
                                          0, 255, 255, 255, 255, 255, 255, 255, 0,   255, 0,
                                          0, 0,   0,   0,   0,   255, 255, 255, 255, 255};
  const Palette palette = {PaletteEntry{255, 255, 255, 0}, PaletteEntry{0, 0, 0},
                           PaletteEntry{255, 255, 255}};
  struct Case {
    const char* name;
    ColourValue background;
    std::string expected;
  };
  const Case cases[] = {
      {"over white", kWhite, ".###\n##.#\n"},
      {"over black", kBlack, "...#\n...#\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap display = test::makeRgbaBitmap(4, 2, rgba);
    convertToMonochrome(display, c.background);
    EXPECT_EQ(display.pixelFormat(), PixelFormat::Format1Bit);
    EXPECT_EQ(picture(display), c.expected);
    // The same through a palette entry with alpha 0 (entry 0, hiding white).
    Bitmap indexed = makeBitmap(PixelFormat::Format8Bit, 4, 2, {1, 0, 0, 2, 0, 0, 1, 2}, palette);
    convertToMonochrome(indexed, c.background);
    EXPECT_EQ(picture(indexed), c.expected);
  }
}

}  // namespace
}  // namespace pixmend
