// Writing a picture to a file size: every file fits, the quality is the
// highest that does, the bytes are the writer's own, and a picture that
// cannot fit at the lowest quality is shrunk until it does.
#include "imageops/size_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/animation.h"
#include "core/error.h"
#include "core/file_io.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "imageops/animation_ops.h"
#include "resample/resample_bitmap.h"
#include "support/colour_support.h"
#include "support/exif_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// The cat photo of the test data enlarged with Lanczos3 to width x height.
Bitmap enlargedCat(int width, int height) {
  Bitmap cat;
  readImage(test::testDataPath("jpeg/image-rs/progressive_cat.jpg"), cat);
  resampleBitmap(cat, 2, width, height);
  return cat;
}

// A camera's EXIF, location included, and the Adobe RGB profile.
Bitmap withCameraMetadata(Bitmap picture) {
  ImageMetadata metadata;
  metadata.iccProfile = test::adobeRgbProfile();
  metadata.exif = test::cameraExif().tiff();
  picture.setMetadata(shareMetadata(std::move(metadata)));
  return picture;
}

// The bytes writeImage writes for picture at quality.
std::vector<std::uint8_t> writtenBytes(const Bitmap& picture, const SizeTarget& target,
                                       int quality) {
  const test::TemporaryFolder folder;
  const std::string path = folder.file("written");
  WriteOptions options = target.options;
  options.jpegQuality = quality;
  writeImage(picture, path, target.type, options);
  return readFileBytes(path);
}

// What every file written to a size must be: within the budget, written
// at quality as writeImage writes picture, the next quality over the budget
// (the highest quality that fits), and at least 90 % of the budget up to
// quality 95.
void expectHighestThatFits(const Bitmap& picture, const SizeTarget& target, const SizedFile& file) {
  EXPECT_LE(file.bytes.size(), target.maxBytes);
  EXPECT_GE(file.quality, target.minQuality);
  EXPECT_LE(file.quality, 100);
  EXPECT_EQ(file.bytes, writtenBytes(picture, target, file.quality));
  if (file.quality == 100) return;
  const std::size_t next = writtenBytes(picture, target, file.quality + 1).size();
  EXPECT_GT(next, target.maxBytes) << "quality " << file.quality + 1 << " fits too";
  // Above 95 one quality step can add more than a tenth to the file.
  if (file.quality <= 95) {
    EXPECT_GE(file.bytes.size(), target.maxBytes * 9 / 10);
  }
}

TEST(SizeTargetTest, TakesTheHighestQualityThatFits) {
  // 1600 x 1200 pictures are predicted from sampled tiles, 480 x 360 ones
  // searched with whole encodes.
  const Bitmap grain = test::grainyPhoto(1600, 1200);
  const Bitmap cat = enlargedCat(1600, 1200);
  const Bitmap smallCat = enlargedCat(480, 360);
  const Bitmap tagged = withCameraMetadata(test::grainyPhoto(1600, 1200));
  const Bitmap smallTagged = withCameraMetadata(smallCat);
  struct Case {
    const char* name;
    const Bitmap& picture;
    ImageType type;
    std::uint64_t maxBytes;
    KeptMetadata metadata = KeptMetadata::All;
    bool progressive = false;
  };
  const Case cases[] = {
      {"grain jpeg 150K", grain, kImageJpeg, 150'000},
      {"grain jpeg 400K", grain, kImageJpeg, 400'000},
      {"grain jpeg 1M", grain, kImageJpeg, 1'000'000},
      {"grain jpeg 5M: quality 100 fits", grain, kImageJpeg, 5'000'000},
      {"cat jpeg 100K", cat, kImageJpeg, 100'000},
      {"cat jpeg 300K progressive", cat, kImageJpeg, 300'000, KeptMetadata::All, true},
      {"small cat jpeg 20K", smallCat, kImageJpeg, 20'000},
      {"tagged jpeg 300K without location", tagged, kImageJpeg, 300'000,
       KeptMetadata::AllButLocation},
      {"grain webp 150K", grain, kImageWebp, 150'000},
      {"cat webp 60K", cat, kImageWebp, 60'000},
      {"small cat webp 15K", smallCat, kImageWebp, 15'000},
      // 19 KB of it are the profile and EXIF.
      {"small tagged webp 30K", smallTagged, kImageWebp, 30'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizeTarget target;
    target.type = c.type;
    target.maxBytes = c.maxBytes;
    target.options.metadata = c.metadata;
    target.options.progressiveEncoding = c.progressive;
    const SizedFile file = encodeToSize(c.picture, target);
    EXPECT_FALSE(file.shrunk);
    EXPECT_EQ(file.width, c.picture.width());
    EXPECT_EQ(file.height, c.picture.height());
    EXPECT_GE(file.fullEncodes, 1);
    expectHighestThatFits(c.picture, target, file);
  }
}

TEST(SizeTargetTest, ShrinksWhenTheLowestQualityDoesNotFit) {
  const Bitmap grain = test::grainyPhoto(1600, 1200);
  const Bitmap tagged = withCameraMetadata(enlargedCat(1200, 900));
  struct Case {
    const char* name;
    const Bitmap& picture;
    ImageType type;
    std::uint64_t maxBytes;
    int minQuality;
    int mode;
  };
  const Case cases[] = {
      {"grain jpeg 40K", grain, kImageJpeg, 40'000, kDefaultMinQuality, 0},
      {"grain jpeg 200K, not below 95", grain, kImageJpeg, 200'000, 95, 2},
      {"tagged jpeg 30K", tagged, kImageJpeg, 30'000, kDefaultMinQuality, 1},
      {"grain webp 12K", grain, kImageWebp, 12'000, kDefaultMinQuality, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizeTarget target;
    target.type = c.type;
    target.maxBytes = c.maxBytes;
    target.minQuality = c.minQuality;
    target.resampleMode = c.mode;
    // The lowest quality is too large at the picture's own size.
    ASSERT_GT(writtenBytes(c.picture, target, c.minQuality).size(), c.maxBytes);
    const SizedFile file = encodeToSize(c.picture, target);
    EXPECT_TRUE(file.shrunk);
    EXPECT_LT(file.width, c.picture.width());
    EXPECT_LT(file.height, c.picture.height());
    // The proportions stay, to the rounding of either side.
    EXPECT_NEAR(static_cast<double>(file.width) / file.height,
                static_cast<double>(c.picture.width()) / c.picture.height(),
                2.0 / std::min(file.width, file.height));
    // The file is the writer's for the picture resampled in the mode to
    // that size, at the highest quality that fits there.
    Bitmap shrunk = c.picture;
    resampleBitmap(shrunk, c.mode, file.width, file.height);
    expectHighestThatFits(shrunk, target, file);
  }
}

TEST(SizeTargetTest, AnAnimationShrinksFrameByFrameAndStaysOne) {
  const Bitmap picture = withAnimation({{test::grainyPhoto(400, 300), 40},
                                        {test::randomPicture(400, 300, 5), 70},
                                        {test::grainyPhoto(400, 300), 90}},
                                       3);
  SizeTarget target;
  target.type = kImageWebp;
  target.maxBytes = 20'000;
  ASSERT_GT(writtenBytes(picture, target, target.minQuality).size(), target.maxBytes);
  const SizedFile file = encodeToSize(picture, target);
  EXPECT_TRUE(file.shrunk);
  // Every frame is resampled to the file's size, and the frames, their
  // delays and the loop count stay.
  const Bitmap shrunk = mapFrames(picture, [&](const Bitmap& frame) {
    Bitmap smaller = frame;
    resampleBitmap(smaller, target.resampleMode, file.width, file.height);
    return smaller;
  });
  expectHighestThatFits(shrunk, target, file);
  const Bitmap back = test::readBytes(file.bytes, ".webp");
  ASSERT_TRUE(back.isAnimated());
  ASSERT_EQ(back.animation()->frameCount(), 3);
  EXPECT_EQ(back.animation()->loopCount, 3);
  EXPECT_EQ(back.animation()->frames[1].delayMs, 70);
  EXPECT_EQ(back.width(), file.width);
}

TEST(SizeTargetTest, GivesTheSameFileEveryTime) {
  const Bitmap cat = enlargedCat(1600, 1200);
  for (const ImageType type : {kImageJpeg, kImageWebp}) {
    SizeTarget target;
    target.type = type;
    target.maxBytes = 80'000;
    const SizedFile first = encodeToSize(cat, target);
    const SizedFile second = encodeToSize(cat, target);
    EXPECT_EQ(first.bytes, second.bytes);
    EXPECT_EQ(first.quality, second.quality);
    EXPECT_EQ(first.fullEncodes, second.fullEncodes);
    EXPECT_EQ(first.sampleEncodes, second.sampleEncodes);
  }
}

TEST(SizeTargetTest, RefusesWhatCannotBeAimedAt) {
  const Bitmap picture = test::grainyPhoto(64, 48);
  struct Case {
    const char* name;
    ImageType type;
    bool lossless;
    int minQuality;
    std::uint64_t maxBytes;
  };
  const Case cases[] = {
      {"PNG", kImagePng, false, 40, 100'000},
      {"BMP", kImageBmp, false, 40, 100'000},
      {"GIF", kImageGif, false, 40, 100'000},
      {"lossless WebP", kImageWebp, true, 40, 100'000},
      {"lowest quality 0", kImageJpeg, false, 0, 100'000},
      {"lowest quality 101", kImageJpeg, false, 101, 100'000},
      // JPEG's tables alone take more than 100 bytes: no size is small
      // enough, and the search ends.
      {"100 bytes", kImageJpeg, false, 40, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizeTarget target;
    target.type = c.type;
    target.options.lossless = c.lossless;
    target.minQuality = c.minQuality;
    target.maxBytes = c.maxBytes;
    EXPECT_THROW(encodeToSize(picture, target), Error);
  }
  EXPECT_TRUE(canTargetSize(kImageJpeg, {}));
  EXPECT_TRUE(canTargetSize(kImageWebp, {}));
  EXPECT_FALSE(canTargetSize(kImageWebp, {.lossless = true}));
  EXPECT_FALSE(canTargetSize(kImagePng, {}));
  // Metadata larger than the budget: no shrinking makes room for it.
  SizeTarget target;
  target.maxBytes = 300;
  EXPECT_THROW(encodeToSize(withCameraMetadata(picture), target), Error);
}

TEST(SizeTargetTest, ReadsByteCounts) {
  const std::pair<const char*, std::uint64_t> good[] = {
      {"1", 1},
      {"300000", 300'000},
      {"500K", 500'000},
      {"500k", 500'000},
      {"1M", 1'000'000},
      {"2m", 2'000'000},
      {"007K", 7'000},
      {"999999999999", 999'999'999'999},
      {"12M", 12'000'000},
  };
  for (const auto& [text, value] : good) EXPECT_EQ(byteCountOf(text), value) << text;
  for (const char* text : {"", "K", "M", "0", "0K", "-5", "+5", "1.5M", "1G", "12 K", " 12", "1MB",
                           "1KM", "1000000000000"}) {
    try {
      byteCountOf(text);
      ADD_FAILURE() << "accepted: \"" << text << "\"";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace pixmend
