// A photo made ready to send: fitted to a long edge, written to a size or a
// quality, its location and profile dropped as chosen; the names it is
// written under and the comparison the dialog shows.
#include "imageops/share_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/animation.h"
#include "core/error.h"
#include "core/file_io.h"
#include "formats/image_writer.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/load_dispatch.h"
#include "formats/webp/webp_reader.h"
#include "imageops/crop.h"
#include "metadata/photo_details.h"
#include "support/colour_support.h"
#include "support/exif_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// A 3000 x 2000 photo in Adobe RGB taken at a place: EXIF with GPS.
const Bitmap& cameraPhoto() {
  // Built on first use and then shared by the tests that need it, so the 3000 x 2000 picture is
  // made once. It is const, and a test that wants changes must work on a copy.
  static const Bitmap photo = [] {
    Bitmap picture = test::grainyPhoto(3000, 2000);
    ImageMetadata metadata;
    metadata.iccProfile = test::adobeRgbProfile();
    metadata.exif = test::cameraExif().tiff();
    picture.setMetadata(shareMetadata(std::move(metadata)));
    return picture;
  }();
  return photo;
}

// Anything but JPEG is read as WebP, so a new type in the tables below needs its own branch here.
Bitmap decoded(const SizedFile& file, ImageType type) {
  return type == kImageJpeg ? readJpegData(file.bytes, false) : readWebpData(file.bytes);
}

TEST(ShareExportTest, WritesTheFileChosen) {
  // If the photo had no location to begin with, the checks for a stripped one would pass without
  // proving anything.
  ASSERT_TRUE(readPhotoDetails(cameraPhoto().metadata()->exif).location.has_value());
  struct Case {
    const char* what;
    int longEdge;
    ImageType type;
    std::uint64_t maxBytes;
    bool stripLocation;
    bool toSrgb;
    int width;  // of the file's picture
    int height;
  };
  // The short side is rounded down: 1600 * 2000 / 3000 = 1066.67 gives 1066, and 1024 gives 682. A
  // long edge of 0 keeps the photo's size, one beyond 3000 doesn't enlarge it, and maxBytes 0
  // means no limit.
  const Case cases[] = {
      {"the defaults", kShareLongEdge, kShareType, kShareMaxBytes, true, true, 2048, 1365},
      {"1600 WebP in 500 KB", 1600, kImageWebp, 500'000, true, true, 1600, 1066},
      {"1024 JPEG, no limit", 1024, kImageJpeg, 0, true, true, 1024, 682},
      {"own size in 2 MB", 0, kImageJpeg, 2'000'000, true, true, 3000, 2000},
      {"longer than the photo", 3840, kImageJpeg, 8'000'000, true, true, 3000, 2000},
      {"location and profile kept", 800, kImageJpeg, 200'000, false, false, 800, 533},
      {"WebP, no limit, as it is", 1280, kImageWebp, 0, false, false, 1280, 853},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ShareOptions options{.longEdge = c.longEdge,
                               .type = c.type,
                               .maxBytes = c.maxBytes,
                               .stripLocation = c.stripLocation,
                               .toSrgb = c.toSrgb,
                               .quality = 80};
    const SizedFile file = sharedFile(cameraPhoto(), options);
    // With a limit the quality is left to the search, so the size is what counts; without one the
    // quality asked for must be used unchanged.
    if (c.maxBytes > 0) {
      EXPECT_LE(file.bytes.size(), c.maxBytes);
    } else {
      EXPECT_EQ(file.quality, 80);
    }
    // Fitting to the long edge doesn't count as shrinking. The flag would mean that the limit had
    // forced the picture below its fitted size.
    EXPECT_FALSE(file.shrunk);
    EXPECT_EQ(file.width, c.width);
    EXPECT_EQ(file.height, c.height);
    const Bitmap picture = decoded(file, c.type);
    EXPECT_EQ(picture.width(), c.width);
    EXPECT_EQ(picture.height(), c.height);
    ASSERT_NE(picture.metadata(), nullptr);
    const PhotoDetails details = readPhotoDetails(picture.metadata()->exif);
    EXPECT_EQ(details.location.has_value(), !c.stripLocation);
    EXPECT_EQ(details.make, "Fernwick");  // the rest of the EXIF stays
    // A converted picture carries no profile, and one left in its own colours must keep it. Both
    // outcomes are covered by the table.
    EXPECT_EQ(picture.metadata()->iccProfile.empty(), c.toSrgb);
  }
}

TEST(ShareExportTest, IsTheSaveWritersFileWithoutALimitAndTheSearchsWithOne) {
  const test::TemporaryFolder folder;
  const Bitmap photo = test::grainyPhoto(900, 600);
  // With a long edge of 0 the picture isn't resized, so the bytes must equal those of an ordinary
  // save with the same write options. This relies on the encoder giving equal bytes for equal
  // input.
  const ShareOptions options{.longEdge = 0, .type = kImageJpeg, .maxBytes = 0, .quality = 62};
  const std::string path = folder.file("saved.jpg");
  writeImage(photo, path, kImageJpeg, shareWriteOptions(options));
  EXPECT_EQ(sharedFile(photo, options).bytes, readFileBytes(path));

  const ShareOptions limited{.longEdge = 500, .type = kImageWebp, .maxBytes = 40'000};
  const SizedFile file = sharedFile(photo, limited);
  // With a limit, sharedFile has to be the two steps in this order: fit to the long edge first,
  // then search for the size on the fitted picture.
  EXPECT_EQ(
      file.bytes,
      encodeToSize(shareFitted(photo, limited),
                   {.type = kImageWebp, .options = shareWriteOptions(limited), .maxBytes = 40'000})
          .bytes);
}

TEST(ShareExportTest, ShrinksBelowTheLongEdgeOnlyWhenTheSizeAsksForIt) {
  // The quality may not go below 60, so when 40,000 bytes can't be met at 1600 pixels the one way
  // left is a smaller picture.
  const ShareOptions options{.longEdge = 1600, .maxBytes = 40'000, .minQuality = 60};
  const SizedFile file = sharedFile(cameraPhoto(), options);
  EXPECT_LE(file.bytes.size(), 40'000u);
  EXPECT_TRUE(file.shrunk);
  EXPECT_LT(file.width, 1600);
  EXPECT_GE(file.quality, 60);
}

TEST(ShareExportTest, AnAnimationSharedAsWebpIsFittedFrameByFrame) {
  const Bitmap picture = withAnimation(
      {{test::grainyPhoto(300, 200), 50}, {test::randomPicture(300, 200, 9), 120}}, 0);
  const ShareOptions options{.longEdge = 120, .type = kImageWebp};
  const Bitmap fitted = shareFitted(picture, options);
  ASSERT_TRUE(fitted.isAnimated());
  ASSERT_EQ(fitted.animation()->frameCount(), 2);
  // Fitting the animation must give the same pixels as taking a frame out and fitting it alone; at
  // a long edge of 120 the 300 x 200 frames become 120 x 80.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(test::rgbPixels(frameOf(fitted, i)),
              test::rgbPixels(shareFitted(frameOf(picture, i), options)))
        << i;
  }
  // The file is read back to show that both frames and the second one's delay survive the encoder.
  // Pixels aren't compared here.
  const SizedFile file = sharedFile(picture, options);
  EXPECT_EQ(file.width, 120);
  const Bitmap back = test::readBytes(file.bytes, ".webp");
  ASSERT_TRUE(back.isAnimated());
  EXPECT_EQ(back.animation()->frameCount(), 2);
  EXPECT_EQ(back.animation()->frames[1].delayMs, 120);
}

TEST(ShareExportTest, RefusesWhatCannotBeShared) {
  const Bitmap photo = test::grainyPhoto(64, 48);
  // The type is refused with the default limit as well as, for GIF, without one. An empty picture
  // and a limit too small to meet raise the same Error type.
  EXPECT_THROW(sharedFile(photo, {.type = kImagePng}), Error);
  EXPECT_THROW(sharedFile(photo, {.type = kImageGif, .maxBytes = 0}), Error);
  EXPECT_THROW(sharedFile(Bitmap(), {}), Error);
  EXPECT_THROW(sharedFile(photo, {.maxBytes = 10}), Error);  // not even the headers fit
}

TEST(ShareExportTest, NamesTheFileWithItsTypesExtension) {
  struct Case {
    const char* typed;
    ImageType type;
    const char* written;
  };
  // An extension that already suits the type stays as typed, capitals included; another known one
  // is replaced, and a missing one is added. A dot that starts the name, as in .hidden, or that
  // belongs to a folder, as in /p.d, doesn't begin an extension.
  const Case cases[] = {
      {"/p/photo.jpg", kImageJpeg, "/p/photo.jpg"},  {"/p/photo.JPEG", kImageJpeg, "/p/photo.JPEG"},
      {"/p/photo", kImageJpeg, "/p/photo.jpg"},      {"/p/photo.png", kImageJpeg, "/p/photo.jpg"},
      {"/p/photo.jpg", kImageWebp, "/p/photo.webp"}, {"/p/.hidden", kImageWebp, "/p/.hidden.webp"},
      {"/p.d/photo", kImageWebp, "/p.d/photo.webp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sharedFilePath(c.typed, c.type), c.written) << c.typed;
  }
}

TEST(ShareExportTest, WritesTheBytesWholeOrLeavesTheFileAlone) {
  const test::TemporaryFolder folder;
  const std::string path = folder.file("sent.jpg");
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
  writeSharedFile(path, bytes);
  EXPECT_EQ(readFileBytes(path), bytes);
  // The folder "missing" was never made, so the write has to throw, and the file written before
  // must still hold its five bytes.
  EXPECT_THROW(writeSharedFile(folder.file("missing/sent.jpg"), bytes), Error);
  EXPECT_EQ(readFileBytes(path), bytes);
}

TEST(ShareExportTest, ComparesTheCentreWithTheSameAreaOfTheFile) {
  const Bitmap photo = test::grainyPhoto(1000, 600);
  struct Case {
    int longEdge;
    int side;
    PixelRect written;  // of the file's picture
  };
  // The last case at scale 0.7: the crop of 103 starts at (448, 248) and ends at (551, 351).
  // Scaled, that is 313.6 to 385.7 and 173.6 to 245.7; starts round down and ends round up, giving
  // 313 to 386 and 173 to 246, so 73 each way.
  const Case cases[] = {
      {0, 200, {400, 200, 200, 200}},    // the same pixels
      {500, 200, {200, 100, 100, 100}},  // half the size
      {250, 200, {100, 50, 50, 50}},     // a quarter
      {0, 2000, {0, 0, 1000, 600}},      // the whole picture
      {700, 103, {313, 173, 73, 73}},    // edges rounded outwards
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longEdge);
    const ShareOptions options{.longEdge = c.longEdge, .maxBytes = 0, .quality = 90};
    const SizedFile file = sharedFile(photo, options);
    const ShareComparison comparison = shareComparison(photo, file, kImageJpeg, c.side);
    // Height and width are cut to the photo separately, so a side of 2000 gives 1000 x 600 and not
    // a square.
    const int side = std::min(c.side, 600);
    const int width = std::min(c.side, 1000);
    EXPECT_TRUE(
        test::rgbPixels(comparison.original) ==
        test::rgbPixels(croppedBitmap(photo, {(1000 - width) / 2, (600 - side) / 2, width, side})));
    // The written half comes from decoding the file's bytes, so it shows the losses of the
    // compression at the file's own scale.
    EXPECT_TRUE(test::rgbPixels(comparison.written) ==
                test::rgbPixels(croppedBitmap(decoded(file, kImageJpeg), c.written)));
  }
}

}  // namespace
}  // namespace pixmend
