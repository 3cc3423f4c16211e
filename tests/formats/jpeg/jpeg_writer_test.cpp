/*
 * Holds the JPEG encoder to outside references: the bytes cjpeg produces, the markers in the
 * stream, and the pixels that the reader decodes from it. Pictures are made in memory, noise where
 * streams are compared byte for byte and a smooth gradient where coding loss is measured. The
 * in-memory compressJpeg serves as the yardstick for writeImage, whose file must hold the same
 * bytes. Failures and empty input are checked through the error code and the size of the file left
 * behind.
 */
#include "formats/jpeg/jpeg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/file_io.h"
#include "formats/image_writer.h"
#include "formats/jpeg/jpeg_error.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/libjpeg.h"
#include "support/jpeg_tools.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::makeBitmap;
using test::rgbPixels;

Bitmap randomPicture(int width, int height, std::uint32_t seed) {
  const std::vector<std::uint8_t> bytes =
      test::randomBytes(static_cast<std::size_t>(width * height) * 3, seed);
  std::vector<std::uint32_t> pixels;
  // Three bytes make one pixel, so 37 x 21 takes 2331 bytes and gives 777 pixels.
  for (std::size_t i = 0; i < bytes.size(); i += 3)
    pixels.push_back(makeColour(bytes[i], bytes[i + 1], bytes[i + 2]));
  return makeBitmap(PixelFormat::Format24Bit, width, height, pixels);
}

// A smooth picture, so that quality shows in the error.
Bitmap gradient(int width, int height) {
  // Red grows with x, green with y and blue with both, so a swapped channel or axis shows.
  // Dividing by the full side keeps values below 255: at width 40 the last column has red 39 * 255
  // / 40 = 248.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(makeColour(static_cast<std::uint8_t>(x * 255 / width),
                                  static_cast<std::uint8_t>(y * 255 / height),
                                  static_cast<std::uint8_t>((x + y) * 127 / (width + height))));
  return makeBitmap(PixelFormat::Format24Bit, width, height, pixels);
}

// Our writer makes the calls cjpeg makes for the same settings, so the
// streams agree to the byte; this pins down the JFIF header, the tables,
// subsampling, the red/blue order and the scan script.
TEST(JpegWriter, StreamEqualsCjpegWithTheSameSettings) {
  test::TemporaryFolder folder;
  struct Case {
    int quality;
    bool progressive;
    const char* options;
  };
  const Case cases[] = {{75, false, "-quality 75 -baseline"},
                        {30, true, "-quality 30 -baseline -progressive"},
                        {100, false, "-quality 100 -baseline"}};
  // Neither side is a multiple of 8, so the streams also have to agree on how the partly filled
  // blocks at the right and bottom edges are padded.
  const Bitmap picture = randomPicture(37, 21, 7);
  const std::string ppm = folder.file("in.ppm");
  test::writePpm(ppm, picture.width(), picture.height(), rgbPixels(picture));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_TRUE(compressJpeg(picture, c.quality, c.progressive) == test::cjpeg(c.options, ppm));
  }
}

TEST(JpegWriter, BaselineOrProgressiveFrame) {
  const Bitmap picture = gradient(40, 30);
  const std::vector<std::uint8_t> baseline = compressJpeg(picture, 75, false);
  const std::vector<std::uint8_t> progressive = compressJpeg(picture, 75, true);
  // 0xC0 marks a baseline frame and 0xC2 a progressive one.
  EXPECT_TRUE(test::hasFrameMarker(baseline, 0xC0));
  EXPECT_FALSE(test::hasFrameMarker(baseline, 0xC2));
  EXPECT_TRUE(test::hasFrameMarker(progressive, 0xC2));
  // JFIF: APP0 right after the start of image.
  ASSERT_GT(baseline.size(), 10u);
  // Bytes 0 and 1 are the start of image, 2 and 3 the APP0 marker, 4 and 5 its length, so the
  // identifier starts at byte 6.
  EXPECT_EQ(baseline[2], 0xFF);
  EXPECT_EQ(baseline[3], 0xE0);
  EXPECT_EQ(std::string(baseline.begin() + 6, baseline.begin() + 10), "JFIF");
}

// Averages the difference over all colour bytes, in steps of 0 to 255. The loop counts a's bytes
// and indexes b with the same number, so both pictures need the same size and at least one pixel.
double meanAbsoluteError(const Bitmap& a, const Bitmap& b) {
  const std::vector<std::uint8_t> pa = rgbPixels(a), pb = rgbPixels(b);
  double sum = 0;
  for (std::size_t i = 0; i < pa.size(); ++i) sum += std::abs(pa[i] - pb[i]);
  return sum / static_cast<double>(pa.size());
}

// Every layout is written as its colours; higher quality comes closer.
TEST(JpegWriter, RoundTripKeepsColoursOfEveryLayout) {
  const Bitmap picture = gradient(48, 32);
  // The 8-bit picture has hard palette steps, which 2x2 chroma subsampling blurs.
  const std::pair<PixelFormat, double> cases[] = {{PixelFormat::Format24Bit, 2.0},
                                                  {PixelFormat::Format32Bit, 2.0},
                                                  {PixelFormat::FormatDevice, 2.0},
                                                  {PixelFormat::Format16Bit, 2.0},
                                                  {PixelFormat::Format8Bit, 6.0}};
  for (const auto& [format, limit] : cases) {
    SCOPED_TRACE(static_cast<int>(format));
    Bitmap source = picture;
    source.setPixelFormat(format);
    // The reference is the source after its change of layout, brought back to 24 bits. What the
    // palette or the 16-bit layout already lost is then not counted as JPEG error.
    Bitmap expected = source;
    expected.setPixelFormat(PixelFormat::Format24Bit);
    const Bitmap back100 = readJpegData(compressJpeg(source, 100, false));
    // Progressive coding only reorders the coefficients and loses nothing itself, so the larger
    // error here comes from quality 20.
    const Bitmap back20 = readJpegData(compressJpeg(source, 20, true));
    EXPECT_LT(meanAbsoluteError(back100, expected), limit);
    EXPECT_LT(meanAbsoluteError(back100, expected), meanAbsoluteError(back20, expected));
  }
  // Red stays red: the byte order is not swapped on the way.
  const Bitmap red = makeBitmap(PixelFormat::Format24Bit, 16, 16,
                                std::vector<std::uint32_t>(256, makeColour(250, 10, 10)));
  // The picture is one flat colour, so subsampling cannot blur this pixel; swapped channels would
  // give red near 10 and blue near 250.
  const ColourValue back = readJpegData(compressJpeg(red, 95, false)).pixel(8, 8);
  EXPECT_GT(redOf(back), 240);
  EXPECT_LT(blueOf(back), 20);
}

TEST(JpegWriter, EmptyBitmapWritesAnEmptyFile) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("empty.jpg");
  // The file starts with three bytes in it, so a size of 0 proves that the writer emptied it and
  // did not just skip the work.
  writeFileBytes(path, std::vector<std::uint8_t>{1, 2, 3});
  writeJpegFile(Bitmap(), path, 75, false);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(JpegWriter, RefusesSidesAbove65500) {
  Bitmap wide;
  wide.setPixelFormat(PixelFormat::Format24Bit);
  // Only the width passes the limit; two rows keep the bitmap at about 420000 bytes.
  wide.setSize(70000, 2);
  try {
    compressJpeg(wide, 75, false);
    FAIL() << "no error";
  } catch (const JpegError& e) {
    EXPECT_EQ(e.code(), JERR_IMAGE_TOO_BIG);
  }
}

TEST(JpegWriter, WriteImageTakesQualityAndProgressive) {
  test::TemporaryFolder folder;
  const Bitmap picture = gradient(40, 30);
  const std::string path = folder.file("out.jpg");
  ASSERT_TRUE(canWriteImageType(kImageJpeg));
  WriteOptions options;
  options.jpegQuality = 40;
  options.progressiveEncoding = true;
  writeImage(picture, path, kImageJpeg, options);
  EXPECT_TRUE(readFileBytes(path) == compressJpeg(picture, 40, true));
  // Without options the result must equal quality 75, baseline, which pins the defaults. The same
  // path is used again, so the earlier progressive file has to be replaced whole.
  writeImage(picture, path, kImageJpeg);
  EXPECT_TRUE(readFileBytes(path) == compressJpeg(picture, 75, false));
}

}  // namespace
}  // namespace pixmend
