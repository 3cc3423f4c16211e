#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "formats/load_dispatch.h"
#include "formats/webp/webp_reader.h"
#include "formats/webp/webp_writer.h"
#include "support/format_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

class WebpTest : public test::FormatSamplesTest {};

// libwebp decodes for both of us, so the pixels agree exactly: lossy ones
// too, alpha dropped, and of an animation the first frame.
TEST_F(WebpTest, DecodesAsPillowDoes) {
  for (const char* name : {"lossy.webp", "lossless.webp", "alpha.webp", "animated.webp"}) {
    const std::string path = sample(name);
    const test::PillowPicture expected = test::decodeWithPillow(path);
    ASSERT_TRUE(expected.read) << name;
    Bitmap bitmap;
    readImage(path, bitmap);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format24Bit) << name;
    EXPECT_EQ(bitmap.width(), expected.width) << name;
    EXPECT_EQ(bitmap.height(), expected.height) << name;
    EXPECT_EQ(test::rgbPixels(bitmap), expected.rgb) << name;
  }
}

TEST_F(WebpTest, DamagedAndOversizedStreamsAreRefused) {
  const std::vector<std::uint8_t> file = readFileBytes(sample("lossy.webp"));
  const std::vector<std::uint8_t> cut(file.begin(), file.begin() + file.size() / 2);
  std::vector<std::uint8_t> notWebp = file;
  notWebp[8] = 'X';  // "WEBP" no longer
  for (const auto& [label, bytes] : {std::pair{"cut in half", cut}, {"not WebP", notWebp}}) {
    try {
      readWebpData(bytes);
      ADD_FAILURE() << label << ": no error";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), kInvalidWebpMessage) << label;
    }
  }
  // 37 x 23 is refused under a limit of 800 pixels before decoding.
  const std::uint64_t limit = maxPixels();
  setMaxPixels(800);
  EXPECT_THROW(readWebpData(file), OutOfMemoryError);
  setMaxPixels(limit);
}

// Pillow reads what we write: the same size, and losslessly the same pixels,
// from every layout a bitmap can have.
TEST_F(WebpTest, WrittenFilesReadBackInPillow) {
  Bitmap colour;
  readImage(sample("lossless.webp"), colour);
  Bitmap indexed = colour;
  indexed.setPixelFormat(PixelFormat::Format8Bit);
  Bitmap twoColour = colour;
  twoColour.setPixelFormat(PixelFormat::Format1Bit);
  test::TemporaryFolder folder;
  for (const auto& [label, picture] :
       {std::pair{"24-bit", colour}, {"8-bit", indexed}, {"1-bit", twoColour}}) {
    for (bool lossless : {false, true}) {
      const std::string path =
          folder.file(std::string(label) + (lossless ? "-lossless" : "") + ".webp");
      writeWebpFile(picture, path, 90, lossless);
      const test::PillowPicture back = test::decodeWithPillow(path);
      ASSERT_TRUE(back.read) << path;
      EXPECT_EQ(back.width, picture.width()) << path;
      EXPECT_EQ(back.height, picture.height()) << path;
      if (lossless) {
        EXPECT_EQ(back.rgb, test::rgbPixels(picture)) << path;
      }
    }
  }
}

TEST_F(WebpTest, QualityTradesSizeAndSizesOutsideWebpAreRefused) {
  Bitmap picture;
  readImage(sample("lossy.webp"), picture);
  EXPECT_LT(webpFileData(picture, 10, false).size(), webpFileData(picture, 95, false).size());
  for (const auto& [width, height] : {std::pair{kWebpMaxExtent + 1, 1}, {1, kWebpMaxExtent + 1}}) {
    Bitmap tooLarge;
    tooLarge.setPixelFormat(PixelFormat::Format8Bit);
    tooLarge.setSize(width, height);
    EXPECT_THROW(webpFileData(tooLarge, 75, false), Error) << width << "x" << height;
  }
  EXPECT_THROW(webpFileData(Bitmap(), 75, true), Error);
}

}  // namespace
}  // namespace pixmend
