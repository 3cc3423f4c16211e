/*
 * Draws on small bitmaps through their canvas and compares the result with a picture made of
 * letters. Filling, drawing, stretching and copying are each checked for where pixels land and
 * what is cut off at the edges. Two tests use indexed bitmaps, where a colour has to be turned
 * into a palette index.
 */
#include "core/canvas.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace pixmend {
namespace {

using test::makeBitmap;

// The picture as a grid of one letter per pixel, for readable failures.
std::string grid(const Bitmap& b, const std::string& letters,
                 const std::vector<ColourValue>& colours) {
  std::string out;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      // A colour that is not in the list shows up as '?', so an unexpected blend is visible in the
      // failure text.
      char c = '?';
      for (std::size_t i = 0; i < colours.size(); ++i)
        if (b.pixel(x, y) == colours[i]) c = letters[i];
      out += c;
    }
    out += '\n';
  }
  return out;
}

constexpr ColourValue kRed = makeColour(255, 0, 0);
constexpr ColourValue kBlue = makeColour(0, 0, 255);
const std::vector<ColourValue> kColours = {kWhite, kRed, kBlue, kBlack};
const std::string kLetters = ".RBK";

TEST(Canvas, FillIsClippedToTheBitmap) {
  Bitmap b;
  b.setPixelFormat(PixelFormat::Format24Bit);
  b.setSize(4, 3);
  // Right and bottom edges are exclusive: of columns 2 to 8 and rows -1 to 1, columns 2 and 3 of
  // rows 0 and 1 remain.
  b.canvas().fillRect({2, -1, 9, 2}, kRed);
  EXPECT_EQ(grid(b, kLetters, kColours), "..RR\n..RR\n....\n");
}

TEST(Canvas, DrawPlacesTheTopLeftCornerAndCutsOffTheRest) {
  Bitmap target;
  target.setSize(4, 3);
  const Bitmap source = makeBitmap(PixelFormat::Format24Bit, 2, 2, {kRed, kBlue, kBlue, kRed});
  target.canvas().draw(3, 1, source);
  // Just the source's bottom-right pixel, a red one, falls inside, at (0, 0).
  target.canvas().draw(-1, -1, source);
  EXPECT_EQ(grid(target, kLetters, kColours), "R...\n...R\n...B\n");
  // Drawing leaves the device layout alone, unlike asking for a writable row.
  EXPECT_EQ(target.pixelFormat(), PixelFormat::FormatDevice);
}

TEST(Canvas, StretchTakesTheNearestPixelWithoutBlending) {
  Bitmap target;
  target.setPixelFormat(PixelFormat::Format32Bit);
  target.setSize(4, 4);
  const Bitmap source = makeBitmap(PixelFormat::Format24Bit, 2, 2, {kRed, kBlue, kBlue, kRed});
  target.canvas().stretchDraw({0, 0, 4, 4}, source);
  EXPECT_EQ(grid(target, kLetters, kColours), "RRBB\nRRBB\nBBRR\nBBRR\n");
  // Shrinking picks pixels; a 3 x 3 source into 2 x 1 takes columns 0 and 1 of row 0.
  Bitmap small;
  small.setSize(2, 1);
  small.canvas().stretchDraw({0, 0, 2, 1}, makeBitmap(PixelFormat::Format24Bit, 3, 3,
                                                      {kRed, kBlue, kBlack, kBlack, kBlack, kBlack,
                                                       kBlack, kBlack, kBlack}));
  EXPECT_EQ(grid(small, kLetters, kColours), "RB\n");
}

TEST(Canvas, IndexedTargetTakesNearestEntriesAndKeepsOtherIndices) {
  // Entries 0 and 2 are the same colour: untouched pixels must keep index 2.
  const Palette palette{{0, 0, 0}, {250, 0, 0}, {0, 0, 0}, {255, 255, 255}};
  Bitmap b = makeBitmap(PixelFormat::Format4Bit, 3, 1, {2, 2, 2}, palette);
  // Red, (255, 0, 0), is not in the palette; entry 1, (250, 0, 0), is the nearest.
  b.canvas().fillRect({1, 0, 2, 1}, kRed);
  const std::uint8_t* row = std::as_const(b).row(0);
  // Two pixels share a byte, the left one in the high four bits.
  EXPECT_EQ(row[0], 0x21);  // pixel 0 kept index 2, pixel 1 took index 1
  EXPECT_EQ(row[1] >> 4, 2);
}

TEST(Canvas, CopyRectWithinOneBitmap) {
  Bitmap b = makeBitmap(PixelFormat::Format8Bit, 3, 1, {1, 2, 3},
                        {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 255, 255}});
  Canvas canvas = b.canvas();
  // Source and target overlap in column 1. Copying in place from left to right would read that
  // column after overwriting it and give RRR.
  canvas.copyRect({1, 0, 3, 1}, canvas, {0, 0, 2, 1});
  EXPECT_EQ(grid(b, kLetters, kColours), "RRB\n");
}

}  // namespace
}  // namespace pixmend
