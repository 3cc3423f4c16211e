/*
 * Checks resizing a bitmap without asking for its old pixels: layout and palette stay, and a size
 * that cannot be had leaves the bitmap as it was.
 */
#include <gtest/gtest.h>

#include "core/bitmap.h"
#include "core/error.h"

namespace pixmend {
namespace {

TEST(BitmapSizeForOverwrite, KeepsLayoutAndPaletteAndGivesWritableRows) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format4Bit);
  const Palette palette = bitmap.palette();
  bitmap.setSizeForOverwrite(5, 3);
  EXPECT_EQ(bitmap.width(), 5);
  EXPECT_EQ(bitmap.height(), 3);
  EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format4Bit);
  // Five 4-bit pixels take 20 bits, so 3 bytes, padded to 4.
  EXPECT_EQ(bitmap.stride(), 4);
  EXPECT_EQ(bitmap.palette(), palette);
  EXPECT_EQ(bitmap.row(0) - bitmap.row(1), bitmap.stride());
}

TEST(BitmapSizeForOverwrite, ZeroSizeEmptiesAndTooLargeFailsLeavingTheBitmap) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSize(2, 2);
  EXPECT_THROW(bitmap.setSizeForOverwrite(65535, 65535), OutOfMemoryError);
  EXPECT_EQ(bitmap.width(), 2);
  // setSize filled the picture with white, and the failed call must not have touched it.
  EXPECT_EQ(bitmap.pixel(1, 1), kWhite);
  bitmap.setSizeForOverwrite(0, 7);
  EXPECT_TRUE(bitmap.isEmpty());
}

}  // namespace
}  // namespace pixmend
