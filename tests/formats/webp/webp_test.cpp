/*
 * Checks the WebP reader and writer against Pillow as the independent reference. Samples are
 * decoded by both sides and compared; bitmaps are then written to a temporary folder and decoded
 * by Pillow, with exact pixels demanded only in lossless mode. Damaged data, too many pixels and
 * sides beyond the format's limit must end in exceptions. The pixel limit is state outside the
 * fixture, so the test that lowers it has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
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

// Adds nothing to its base, which supplies sample() for turning a sample's file name into its
// path; the class gives these tests their own suite name.
class WebpTest : public test::FormatSamplesTest {};

// libwebp decodes for both of us, so the pixels agree exactly: lossy ones
// too, and of an animation the first frame. Files with alpha keep it.
TEST_F(WebpTest, DecodesAsPillowDoes) {
  for (const char* name :
       {"lossy.webp", "lossless.webp", "alpha.webp", "alpha_lossy.webp", "animated.webp"}) {
    const std::string path = sample(name);
    const test::PillowPicture expected = test::decodeWithPillow(path);
    // Fatal, because without a reference picture the comparisons below would have nothing to hold
    // against ours.
    ASSERT_TRUE(expected.read) << name;
    Bitmap bitmap;
    readImage(path, bitmap);
    // The file name decides the expected layout: both names starting with "alpha" must give the
    // 32-bit alpha layout, the other three 24 bits.
    const bool alpha = std::string(name).starts_with("alpha");
    EXPECT_EQ(bitmap.pixelFormat(),
              alpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit)
        << name;
    if (alpha) {
      EXPECT_EQ(test::rgbaPixels(bitmap), test::decodeRgbaWithPillow(path).rgb) << name;
    }
    EXPECT_EQ(bitmap.width(), expected.width) << name;
    EXPECT_EQ(bitmap.height(), expected.height) << name;
    EXPECT_EQ(test::rgbPixels(bitmap), expected.rgb) << name;
  }
}

TEST_F(WebpTest, DamagedAndOversizedStreamsAreRefused) {
  const std::vector<std::uint8_t> file = readFileBytes(sample("lossy.webp"));
  // The first half still has the signature at the start, so the refusal has to come from the
  // missing rest.
  const std::vector<std::uint8_t> cut(file.begin(), file.begin() + file.size() / 2);
  std::vector<std::uint8_t> notWebp = file;
  // A RIFF file starts with a four-byte tag and a four-byte size, so the name of its content
  // begins at offset 8.
  notWebp[8] = 'X';  // "WEBP" no longer
  for (const auto& [label, bytes] : {std::pair{"cut in half", cut}, {"not WebP", notWebp}}) {
    try {
      readWebpData(bytes);
      // Not fatal, so the second kind of damage is still tried when the first one is wrongly
      // accepted.
      ADD_FAILURE() << label << ": no error";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), kInvalidWebpMessage) << label;
    }
  }
  // 37 x 23 is refused under a limit of 800 pixels before decoding.
  const std::uint64_t limit = maxPixels();
  // The sample has 37 * 23 = 851 pixels, just over this limit. The check below must stay an
  // EXPECT: a fatal assertion would leave the test before the old limit is restored, and later
  // tests in the process would run under 800.
  setMaxPixels(800);
  EXPECT_THROW(readWebpData(file), OutOfMemoryError);
  setMaxPixels(limit);
}

// Pillow reads what we write: the same size, and losslessly the same pixels,
// from every layout a bitmap can have.
TEST_F(WebpTest, WrittenFilesReadBackInPillow) {
  Bitmap colour;
  readImage(sample("lossless.webp"), colour);
  // The reduced layouts are made from copies, and each written file is compared with its own
  // converted picture, so colours lost in the conversion do not count as errors of the writer.
  Bitmap indexed = colour;
  indexed.setPixelFormat(PixelFormat::Format8Bit);
  Bitmap twoColour = colour;
  twoColour.setPixelFormat(PixelFormat::Format1Bit);
  test::TemporaryFolder folder;
  for (const auto& [label, picture] :
       {std::pair{"24-bit", colour}, {"8-bit", indexed}, {"1-bit", twoColour}}) {
    for (bool lossless : {false, true}) {
      // Three layouts in two modes give six distinct names, such as "8-bit-lossless.webp", so a
      // failure message shows which combination broke.
      const std::string path =
          folder.file(std::string(label) + (lossless ? "-lossless" : "") + ".webp");
      writeWebpFile(picture, path, 90, lossless);
      const test::PillowPicture back = test::decodeWithPillow(path);
      ASSERT_TRUE(back.read) << path;
      EXPECT_EQ(back.width, picture.width()) << path;
      EXPECT_EQ(back.height, picture.height()) << path;
      // Lossy coding changes colours, so for those files only readability and size are checked
      // here.
      if (lossless) {
        EXPECT_EQ(back.rgb, test::rgbPixels(picture)) << path;
      }
    }
  }
}

// Pictures with alpha, of the alpha layout or indexed with transparent
// entries, are written with it: losslessly the same alpha and visible
// colours; lossy the same alpha (libwebp codes it losslessly at the default
// alpha quality) and, laid over white, close on average.
TEST_F(WebpTest, AlphaIsWrittenLossyAndLossless) {
  Bitmap noisy, smooth;
  readImage(sample("alpha.webp"), noisy);
  readImage(sample("alpha_lossy.webp"), smooth);
  // Its entries cover a fully clear colour, a partly clear one with alpha 100 and one with the
  // default alpha, so more than on-or-off transparency has to survive.
  const Bitmap indexed = test::makeBitmap(
      PixelFormat::Format8Bit, 4, 2, {0, 1, 2, 0, 2, 1, 0, 2},
      {PaletteEntry{200, 10, 20, 0}, PaletteEntry{1, 2, 3, 100}, PaletteEntry{40, 50, 60}});
  test::TemporaryFolder folder;
  for (const auto& [label, picture] :
       {std::pair{"noisy", noisy}, {"smooth", smooth}, {"indexed", indexed}}) {
    // Guards the test itself: a picture without alpha would make the comparison of alpha values
    // below meaningless.
    ASSERT_TRUE(carriesAlpha(picture)) << label;
    for (bool lossless : {false, true}) {
      SCOPED_TRACE(std::string(label) + (lossless ? ", lossless" : ", lossy"));
      const std::string path = folder.file(std::string(label) + (lossless ? "1" : "0") + ".webp");
      writeWebpFile(picture, path, 90, lossless);
      const test::PillowPicture back = test::decodeRgbaWithPillow(path);
      ASSERT_TRUE(back.read);
      const std::vector<std::uint8_t> expected = test::rgbaPixels(picture);
      ASSERT_EQ(back.rgb.size(), expected.size());
      // Pixels are four bytes with alpha last, so this visits bytes 3, 7, 11 and so on, and
      // demands equality in both modes.
      for (std::size_t i = 3; i < expected.size(); i += 4) ASSERT_EQ(back.rgb[i], expected[i]) << i;
      if (lossless) {
        EXPECT_EQ(test::largestVisibleDifference(expected, back.rgb), 0);
      } else {
        // Over white, a clear pixel turns white whatever colour it hides, so colours nobody can
        // see do not add to the error.
        const std::vector<std::uint8_t> want = test::overWhitePixels(expected);
        const std::vector<std::uint8_t> got = test::overWhitePixels(back.rgb);
        double sum = 0;
        for (std::size_t i = 0; i < want.size(); ++i) sum += std::abs(want[i] - got[i]);
        // The bound is the mean difference per byte: up to 25 for the noisy picture and 6 for the
        // other two. The label is compared with a std::string because comparing two char pointers
        // would compare addresses, not text.
        EXPECT_LE(sum / static_cast<double>(want.size()), label == std::string("noisy") ? 25 : 6);
      }
      // Our own reader must find the alpha as well, for the indexed source too, which comes back
      // in the 32-bit layout.
      Bitmap ours;
      readImage(path, ours);
      EXPECT_EQ(ours.pixelFormat(), PixelFormat::Format32BitAlpha);
    }
  }
}

TEST_F(WebpTest, QualityTradesSizeAndSizesOutsideWebpAreRefused) {
  Bitmap picture;
  readImage(sample("lossy.webp"), picture);
  // The same picture in lossy mode at two qualities, so only the quality can account for the
  // difference in size.
  EXPECT_LT(webpFileData(picture, 10, false).size(), webpFileData(picture, 95, false).size());
  // One step over the limit in width, then in height. The other side is 1, which keeps the picture
  // small, so it is the length of one side that gets it refused.
  for (const auto& [width, height] : {std::pair{kWebpMaxExtent + 1, 1}, {1, kWebpMaxExtent + 1}}) {
    Bitmap tooLarge;
    tooLarge.setPixelFormat(PixelFormat::Format8Bit);
    tooLarge.setSize(width, height);
    EXPECT_THROW(webpFileData(tooLarge, 75, false), Error) << width << "x" << height;
  }
  // A default bitmap has never been given a size, and lossless mode must refuse it too.
  EXPECT_THROW(webpFileData(Bitmap(), 75, true), Error);
}

}  // namespace
}  // namespace pixmend
