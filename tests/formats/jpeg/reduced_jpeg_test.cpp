/*
 * Checks the reduced reading of JPEG files, where a callback receives the full size and answers
 * with the least extent it needs, and the decoder picks a scale from that. Sizes are compared with
 * hand-worked cases, and pixels with block means of the whole picture read normally. The same call
 * through readReducedImage is checked for turned pictures, for a PNG, which gives an empty
 * picture, and for a damaged JPEG, which throws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/load_dispatch.h"
#include "formats/png/png_encoder.h"
#include "support/format_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// Ignores the full size it is given and asks for the same extent each time.
LeastExtent always(PixelExtent extent) {
  return [extent](PixelExtent) { return extent; };
}

// The mean of each factor x factor block of the picture's colour channels,
// as an eighth- or quarter-scale decode approximates it.
std::vector<std::uint8_t> blockMeans(const Bitmap& picture, int factor) {
  const std::vector<std::uint8_t> rgb = test::rgbPixels(picture);
  // Rounds up so that a partial block still gives a pixel: 645 columns at factor 8 give 652 / 8 =
  // 81.
  const int width = (picture.width() + factor - 1) / factor;
  const int height = (picture.height() + factor - 1) / factor;
  std::vector<std::uint8_t> means;
  for (int by = 0; by < height; ++by) {
    for (int bx = 0; bx < width; ++bx) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        int count = 0;
        // The bounds cut edge blocks at the picture's border, so count varies: for 645 x 481 at
        // factor 8 the corner block holds 5 x 1 pixels, not 64.
        for (int y = by * factor; y < std::min((by + 1) * factor, picture.height()); ++y) {
          for (int x = bx * factor; x < std::min((bx + 1) * factor, picture.width()); ++x) {
            sum += rgb[(static_cast<std::size_t>(y) * picture.width() + x) * 3 + c];
            ++count;
          }
        }
        // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives 3,
        // not 2.
        means.push_back(static_cast<std::uint8_t>((sum + count / 2) / count));
      }
    }
  }
  return means;
}

// A smooth picture, which an eighth-scale decode renders closely.
Bitmap smoothPicture(int width, int height) {
  Bitmap picture;
  picture.setPixelFormat(PixelFormat::Format24Bit);
  picture.setSize(width, height);
  for (int y = 0; y < height; ++y) {
    // Rows of a 24-bit bitmap store blue, green, red, the reverse of what rgbPixels returns.
    std::uint8_t* bgr = picture.row(y);
    for (int x = 0; x < width; ++x) {
      bgr[3 * x] = static_cast<std::uint8_t>((x + y) * 127 / (width + height));
      bgr[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / height);
      bgr[3 * x + 2] = static_cast<std::uint8_t>(x * 255 / width);
    }
  }
  return picture;
}

// The smallest of a half, a quarter and an eighth that still covers the
// least extent, each side rounded up as libjpeg scales it.
TEST(ReducedJpeg, DecodesAtTheSmallestScaleThatCoversTheLeastExtent) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("photo.jpg");
  // Neither side divides by 2, so each scale has to round up: 323 x 241, 162 x 121 and 81 x 61.
  const Bitmap whole = smoothPicture(645, 481);
  writeJpegFile(whole, path, 95, false);
  struct Case {
    PixelExtent least;
    PixelExtent expected;  // {0, 0}: no reduced picture
  };
  // One pixel more than a scale offers moves to the next: 81 wide fits an eighth, 82 needs a
  // quarter. One side is enough to decide, as 324 x 10 is wider than the half and gets no reduced
  // picture. Even 1 x 1 goes no lower than an eighth.
  const Case cases[] = {
      {{81, 61}, {81, 61}},     {{82, 61}, {162, 121}},   {{100, 60}, {162, 121}},
      {{162, 121}, {162, 121}}, {{163, 100}, {323, 241}}, {{323, 241}, {323, 241}},
      {{324, 10}, {0, 0}},      {{645, 481}, {0, 0}},     {{1, 1}, {81, 61}},
  };
  // The means are taken from the decoded file, not from the source, so both sides of the
  // comparison carry the same coding loss.
  const Bitmap decoded = readJpegFile(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.least.width) + "x" + std::to_string(c.least.height));
    const ReducedPicture reduced = readReducedJpegFile(path, true, always(c.least));
    EXPECT_EQ(reduced.full, (PixelExtent{645, 481}));
    EXPECT_EQ(reduced.picture.width(), c.expected.width);
    EXPECT_EQ(reduced.picture.height(), c.expected.height);
    if (reduced.picture.isEmpty()) continue;
    // It is the same picture, smaller.
    const int factor = (645 + c.expected.width - 1) / c.expected.width;
    // Dividing with rounding up recovers the scale from the width: (645 + 81 - 1) / 81 = 8, and
    // likewise 4 for 162 and 2 for 323.
    EXPECT_LE(
        test::largestDifference(test::rgbPixels(reduced.picture), blockMeans(decoded, factor)), 6);
  }
}

// The least extent is asked for the upright picture, and the reduced one
// comes upright as the whole one does, or as stored when not turned.
class ReducedJpegSamples : public test::FormatSamplesTest {};

TEST_F(ReducedJpegSamples, TurnsUprightAsTheWholeReadDoes) {
  // In EXIF, 1 and 3 keep the sides while 6 and 8 exchange width and height, so both kinds of turn
  // are covered.
  for (const int value : {1, 3, 6, 8}) {
    SCOPED_TRACE(value);
    const std::string path = sample("orientation" + std::to_string(value) + ".jpg");
    for (const bool autoOrient : {true, false}) {
      Bitmap whole;
      readImage(path, whole, {.autoOrient = autoOrient});
      PixelExtent asked;
      const ReducedPicture reduced =
          readReducedImage(path, {.autoOrient = autoOrient}, [&](PixelExtent full) {
            asked = full;
            return PixelExtent{1, 1};
          });
      // The callback must see the size that the whole read gives under the same option: turned
      // when autoOrient is on, as stored when it is off.
      EXPECT_EQ(asked, (PixelExtent{whole.width(), whole.height()}));
      EXPECT_EQ(reduced.full, asked);
      // Plain division agrees with the rounded-up eighth only while the samples' sides are
      // multiples of 8. A mismatch stops here, before buffers of different sizes are compared.
      ASSERT_EQ(reduced.picture.width(), whole.width() / 8);
      ASSERT_EQ(reduced.picture.height(), whole.height() / 8);
      EXPECT_LE(test::largestDifference(test::rgbPixels(reduced.picture), blockMeans(whole, 8)),
                24);
    }
  }
}

TEST(ReducedJpeg, OtherTypesAndDamagedFiles) {
  test::TemporaryFolder folder;
  const std::string png = folder.file("picture.png");
  writePngFile(smoothPicture(400, 300), png);
  EXPECT_TRUE(readReducedImage(png, {}, always({10, 10})).picture.isEmpty());

  const std::string damaged = folder.file("damaged.jpg");
  const std::vector<std::uint8_t> bytes = compressJpeg(smoothPicture(400, 300), 90, false);
  // The start of image and the JFIF segment take 20 bytes, so 40 bytes end inside the first
  // quantization table. No frame header has been reached, so there is no size to decode to.
  writeFileBytes(damaged, {bytes.begin(), bytes.begin() + 40});
  EXPECT_THROW(readReducedImage(damaged, {}, always({10, 10})), Error);
}

}  // namespace
}  // namespace pixmend
