/*
 * Checks that reducing a picture to 8 bits through JPEG equals compressing it at quality 100,
 * baseline, and letting djpeg quantize that stream to 236 colours. The tests rebuild this route by
 * hand for a photo, bound the palette for a two-colour picture, and expect a JpegError when a side
 * is too long.
 */
#include "formats/jpeg/reduce_through_jpeg.h"

#include <gtest/gtest.h>

#include "core/file_io.h"
#include "formats/jpeg/jpeg_error.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/jpeg/libjpeg.h"
#include "support/jpeg_tools.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::rgbPixels;

TEST(ReduceThroughJpeg, IsDjpegsQuantizerOnTheQuality100Stream) {
  test::TemporaryFolder folder;
  const Bitmap photo = readJpegFile(test::testDataPath("jpeg/image-rs/progressive_cat.jpg"));
  const Bitmap reduced = reduceThroughJpeg(photo);
  EXPECT_EQ(reduced.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(reduced.width(), photo.width());
  EXPECT_EQ(reduced.height(), photo.height());
  EXPECT_LE(reduced.palette().size(), 236u);
  // djpeg reads from a path, so the intermediate stream goes to a file.
  const std::string stream = folder.file("q100.jpg");
  writeFileBytes(stream, compressJpeg(photo, 100, false));
  EXPECT_TRUE(rgbPixels(reduced) == test::djpeg("-colors 236", stream).rgb);
}

TEST(ReduceThroughJpeg, TwoColoursGiveAFewEntries) {
  std::vector<std::uint32_t> pixels;
  // i / 64 is the row, so rows 0 to 31 are red and 32 to 63 blue. The border lies on a multiple of
  // 16, so no 16 x 16 coding unit mixes the two.
  for (int i = 0; i < 64 * 64; ++i)
    pixels.push_back((i / 64) < 32 ? makeColour(200, 30, 30) : makeColour(30, 30, 200));
  const Bitmap reduced =
      reduceThroughJpeg(test::makeBitmap(PixelFormat::Format24Bit, 64, 64, pixels));
  EXPECT_EQ(reduced.pixelFormat(), PixelFormat::Format8Bit);
  // One entry per colour is the least; the upper bound leaves room for a few shades that the
  // coding adds.
  EXPECT_GE(reduced.palette().size(), 2u);
  EXPECT_LT(reduced.palette().size(), 40u);
}

TEST(ReduceThroughJpeg, FailsWithCodeForSidesAbove65500) {
  Bitmap wide;
  wide.setPixelFormat(PixelFormat::Format24Bit);
  wide.setSize(70000, 10);
  try {
    reduceThroughJpeg(wide);
    FAIL() << "no error";
  } catch (const JpegError& e) {
    EXPECT_EQ(e.code(), JERR_IMAGE_TOO_BIG);
    EXPECT_EQ(std::string(e.what()), "JPEG エラー #" + std::to_string(JERR_IMAGE_TOO_BIG));
  }
}

}  // namespace
}  // namespace pixmend
