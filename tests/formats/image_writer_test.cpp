#include "formats/image_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "colour/colour_conversion.h"
#include "core/alpha.h"
#include "core/animation.h"
#include "core/error.h"
#include "core/file_failure.h"
#include "core/file_io.h"
#include "formats/image_formats.h"
#include "formats/load_dispatch.h"
#include "support/camera_exif.h"
#include "support/colour_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// Every writer reports a full disk (/dev/full fails each write with ENOSPC)
// as a FileError carrying the reason, its message unchanged, so the user is
// told the disk is full.
TEST(ImageWriter, EveryWriterReportsAFullDisk) {
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < 64 * 48; ++i) pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u));
  const Bitmap picture = test::makeBitmap(PixelFormat::Format24Bit, 64, 48, pixels);
  int writers = 0;
  for (const ImageFormat& format : imageFormats()) {
    if (format.write == nullptr) continue;
    ++writers;
    SCOPED_TRACE(std::string(format.name()));
    try {
      writeImage(picture, "/dev/full", format.type);
      ADD_FAILURE() << "nothing raised";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), "ファイル /dev/full に書き込めません");
      EXPECT_EQ(error.errorNumber(), ENOSPC);
      EXPECT_EQ(fileFailureKindOf(error, FileAction::Writing), FileFailureKind::DiskFull);
    }
  }
  EXPECT_GT(writers, 0);
}

// The colour chart in Adobe RGB, with a camera's EXIF.
Bitmap adobeRgbPhoto(int width, int height) {
  Bitmap photo = test::inProfile(test::makeColourChart(width, height), test::adobeRgbProfile());
  ImageMetadata metadata = *photo.metadata();
  metadata.exif = test::CameraExif(EXIF_BYTE_ORDER_INTEL).camera().bytes();
  photo.setMetadata(shareMetadata(std::move(metadata)));
  return photo;
}

// Type, colour choice, whether the codec's writer gets sRGB pixels without a
// profile; else it gets the pixels as they are, with their profile.
TEST(ImageWriter, TheWriterGetsSrgbWhereItsTypeHoldsNoProfileOrTheOptionsAskForIt) {
  using enum SaveColour;
  const struct {
    ImageType type;
    SaveColour colour;
    bool srgb;
  } cases[] = {
      {kImagePng, EmbedProfile, false},  {kImageJpeg, EmbedProfile, false},
      {kImageWebp, EmbedProfile, false}, {kImageBmp, EmbedProfile, true},
      {kImageGif, EmbedProfile, true},   {kImagePng, ConvertToSrgb, true},
      {kImageJpeg, ConvertToSrgb, true}, {kImageWebp, ConvertToSrgb, true},
      {kImageBmp, ConvertToSrgb, true},  {kImageGif, ConvertToSrgb, true},
  };
  const Bitmap photo = adobeRgbPhoto(48, 32);
  Bitmap srgb = photo;
  convertToSrgb(srgb);
  ASSERT_NE(test::rgbPixels(srgb), test::rgbPixels(photo));
  Bitmap second = test::randomPicture(48, 32, 5);
  second.setMetadata(photo.metadata());
  Bitmap secondSrgb = second;
  convertToSrgb(secondSrgb);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << imageFormatOf(c.type)->name() << " " << int(c.colour));
    const Bitmap written = pictureToWrite(photo, *imageFormatOf(c.type), {.colour = c.colour});
    ASSERT_NE(written.metadata(), nullptr);
    // EXIF is edited for the written picture either way.
    EXPECT_EQ(written.metadata()->exif,
              exifToWrite(photo.metadata()->exif, 48, 32, KeptMetadata::All));
    if (c.srgb) {
      EXPECT_TRUE(written.iccProfile().empty());
      EXPECT_EQ(test::rgbPixels(written), test::rgbPixels(srgb));
    } else {
      EXPECT_EQ(written.iccProfile(), test::adobeRgbProfile());
      EXPECT_TRUE(written.sharesPixelsWith(photo));
    }
    // Every frame of an animation is prepared as the first is.
    const Bitmap animated = withAnimation({{photo, 50}, {second, 70}}, 0);
    const Bitmap writtenAnimation =
        pictureToWrite(animated, *imageFormatOf(c.type), {.colour = c.colour});
    ASSERT_TRUE(writtenAnimation.isAnimated());
    EXPECT_EQ(writtenAnimation.animation()->frames[1].delayMs, 70);
    EXPECT_EQ(test::rgbPixels(writtenAnimation), test::rgbPixels(written));
    EXPECT_EQ(test::rgbPixels(frameOf(writtenAnimation, 1)),
              test::rgbPixels(c.srgb ? secondSrgb : second));
  }
}

TEST(ImageWriter, TheWriterGetsTheMetadataThePolicyKeeps) {
  const Bitmap photo = adobeRgbPhoto(40, 30);
  for (const KeptMetadata kept :
       {KeptMetadata::All, KeptMetadata::AllButLocation, KeptMetadata::None}) {
    SCOPED_TRACE(int(kept));
    const Bitmap written = pictureToWrite(photo, *imageFormatOf(kImageJpeg), {.metadata = kept});
    ASSERT_NE(written.metadata(), nullptr);
    EXPECT_EQ(*written.metadata(),
              *metadataToWrite(photo.metadata(), 40, 30, kept));  // the profile stays
  }
  // A picture without metadata goes to the writer as it is.
  const Bitmap plain = test::makeColourChart(8, 8);
  const Bitmap written = pictureToWrite(plain, *imageFormatOf(kImageGif), {});
  EXPECT_EQ(written.metadata(), nullptr);
  EXPECT_TRUE(written.sharesPixelsWith(plain));
}

// BMP and GIF hold no profile: an Adobe RGB picture is written with the
// colours it shows. Without the conversion its numbers, read as sRGB, are
// far from them.
TEST(ImageWriter, BmpAndGifOfATaggedPictureKeepItsColours) {
  test::TemporaryFolder folder;
  const Bitmap chart = test::makeColourChart(96, 64);
  const Bitmap photo = test::inProfile(chart, test::adobeRgbProfile());
  Bitmap numbersAlone = photo;
  numbersAlone.setMetadata(nullptr);
  ASSERT_GT(test::meanDeltaE(numbersAlone, chart), 5.0);

  writeImage(photo, folder.file("photo.bmp"), kImageBmp);
  Bitmap bmp;
  readImage(folder.file("photo.bmp"), bmp);
  EXPECT_LT(test::meanDeltaE(bmp, chart), 1.0);

  // The GIF writer reduces both to its palette the same way.
  writeImage(photo, folder.file("photo.gif"), kImageGif);
  writeImage(chart, folder.file("chart.gif"), kImageGif);
  Bitmap gif;
  Bitmap chartGif;
  readImage(folder.file("photo.gif"), gif);
  readImage(folder.file("chart.gif"), chartGif);
  EXPECT_LT(test::meanDeltaE(gif, chartGif), 1.0);
}

// A tagged picture with alpha saved in sRGB (WebP converted by the option,
// BMP because it holds no profile) keeps its alpha; Pillow reads it back.
TEST(ImageWriter, ATaggedPictureWithAlphaSavedInSrgbKeepsItsAlpha) {
  test::TemporaryFolder folder;
  Bitmap photo = test::inProfile(test::makeColourChart(24, 16), test::adobeRgbProfile());
  photo.setPixelFormat(PixelFormat::Format32BitAlpha);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x)
      photo.row(y)[4 * x + 3] = static_cast<std::uint8_t>(x * 11);
  Bitmap expected = photo;
  convertToSrgb(expected);
  const std::vector<std::uint8_t> want = test::rgbaPixels(expected);
  for (const auto& [name, type] : {std::pair{"photo.webp", kImageWebp}, {"photo.bmp", kImageBmp}}) {
    SCOPED_TRACE(name);
    writeImage(photo, folder.file(name), type,
               {.lossless = true, .colour = SaveColour::ConvertToSrgb});
    const test::PillowPicture back = test::decodeRgbaWithPillow(folder.file(name));
    ASSERT_TRUE(back.read);
    EXPECT_EQ(test::largestVisibleDifference(want, back.rgb), 0);
  }
}

// Files without a profile and metadata come out of every writer as the
// codec alone writes them.
TEST(ImageWriter, APictureWithoutMetadataIsWrittenByTheCodecAlone) {
  test::TemporaryFolder folder;
  const Bitmap chart = test::makeColourChart(40, 24);
  for (const ImageFormat& format : imageFormats()) {
    if (format.write == nullptr) continue;
    SCOPED_TRACE(std::string(format.name()));
    const WriteOptions options{.colour = SaveColour::ConvertToSrgb, .metadata = KeptMetadata::None};
    writeImage(chart, folder.file("through"), format.type, options);
    format.write(chart, folder.file("codec"), options);
    EXPECT_EQ(readFileBytes(folder.file("through")), readFileBytes(folder.file("codec")));
  }
}

// A picture with alpha reaches the writers that keep alpha as it is; the
// others get it laid over the options' background, whether it carries
// metadata or not, and an indexed one keeps its indices.
TEST(ImageWriter, PixelsWithAlphaAreLaidOverTheBackgroundOnlyForTypesWithoutAlpha) {
  const ColourValue green = makeColour(0, 255, 0);
  const WriteOptions options{.background = green};
  Bitmap tagged = test::makeRgbaBitmap(2, 1, {255, 0, 0, 0, 0, 0, 255, 128});
  tagged.setMetadata(shareMetadata({{}, {}, {}}));
  Bitmap indexed;
  indexed.setPixelFormat(PixelFormat::Format8Bit);
  indexed.setPalette({{255, 0, 0, 0}, {0, 0, 255, 255}});
  indexed.setSize(2, 1);
  indexed.row(0)[1] = 1;
  const struct {
    const char* name;
    Bitmap picture;
    std::vector<std::uint8_t> flatRgb;
  } cases[] = {
      {"alpha layout",
       test::makeRgbaBitmap(2, 1, {255, 0, 0, 0, 0, 0, 255, 128}),
       {0, 255, 0, 0, overLevel(0, 128, 255), overLevel(255, 128, 0)}},
      {"alpha layout with metadata",
       tagged,
       {0, 255, 0, 0, overLevel(0, 128, 255), overLevel(255, 128, 0)}},
      {"palette with alpha", indexed, {0, 255, 0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    for (const ImageFormat& format : imageFormats()) {
      if (format.write == nullptr) continue;
      SCOPED_TRACE(std::string(c.name) + " to " + std::string(format.name()));
      const Bitmap prepared = pictureToWrite(c.picture, format, options);
      if (format.holdsAlpha) {
        EXPECT_EQ(prepared.pixelFormat(), c.picture.pixelFormat());
        EXPECT_EQ(test::rgbaPixels(prepared), test::rgbaPixels(c.picture));
      } else {
        EXPECT_FALSE(carriesAlpha(prepared));
        EXPECT_EQ(test::rgbPixels(prepared), c.flatRgb);
        if (c.picture.pixelFormat() == PixelFormat::Format8Bit) {
          EXPECT_EQ(prepared.pixelFormat(), PixelFormat::Format8Bit);
        }
      }
    }
  }
  EXPECT_FALSE(imageFormatOf(kImageJpeg)->holdsAlpha);
}

}  // namespace
}  // namespace pixmend
