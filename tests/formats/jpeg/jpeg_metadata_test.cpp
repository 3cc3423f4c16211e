#include "formats/jpeg/jpeg_metadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/colour_conversion.h"
#include "core/file_io.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "support/colour_support.h"
#include "support/metadata_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

class JpegMetadataTest : public test::MetadataSamplesTest {};

// Pillow wrote the profiles and EXIF blocks, the XMP packets were put in by
// hand; damaged or mismatched blocks are dropped and the picture still reads.
TEST_F(JpegMetadataTest, ReaderKeepsWhatTheFileCarries) {
  const Expected table[] = {
      {"tagged.jpg", "adobe.icc", "camera.exif", "title.xmp"},
      {"prophoto.jpg", "prophoto.icc", nullptr, nullptr},
      {"exif_only.jpg", nullptr, "camera.exif", nullptr},
      // Extended XMP is not joined to the standard packet.
      {"extended_xmp.jpg", nullptr, nullptr, "title.xmp"},
      // Damaged: a profile cut in half, one of noise, an EXIF block of noise.
      {"cut_profile.jpg", nullptr, "camera.exif", nullptr},
      {"junk_profile.jpg", nullptr, nullptr, "title.xmp"},
      {"junk_exif.jpg", "adobe.icc", nullptr, nullptr},
      // A profile is kept only for the pixels it describes.
      {"grey.jpg", "grey.icc", nullptr, nullptr},
      {"grey_rgb_profile.jpg", nullptr, nullptr, nullptr},
      {"colour_grey_profile.jpg", nullptr, nullptr, nullptr},
  };
  for (const Expected& row : table) {
    const Bitmap picture = readJpegFile(sample(row.file));
    EXPECT_EQ(picture.width(), 40) << row.file;
    EXPECT_EQ(picture.height(), 30) << row.file;
    expectMetadata(picture, row);
  }
}

// A CMYK stream with a CMYK profile comes out in sRGB as the profile means
// its inks, whichever way they are stored (Adobe's inverted samples or
// plain ones) and keeps no profile; without one, by the plain formula.
TEST_F(JpegMetadataTest, CmykConvertsThroughItsProfile) {
  enum class Meaning { Profile, ProfileOfInvertedSamples, Plain };
  const std::pair<const char*, Meaning> table[] = {
      {"cmyk_profile.jpg", Meaning::Profile},
      {"cmyk_profile_no_adobe.jpg", Meaning::ProfileOfInvertedSamples},
      {"cmyk.jpg", Meaning::Plain},
  };
  for (const auto& [file, meaning] : table) {
    SCOPED_TRACE(file);
    const Bitmap picture = readJpegFile(sample(file));
    ASSERT_EQ(picture.pixelFormat(), PixelFormat::Format24Bit);
    EXPECT_EQ(picture.metadata(), nullptr);
    for (std::size_t i = 0; i < std::size(test::kCmykPatchInks); ++i) {
      const auto& ink = test::kCmykPatchInks[i];
      std::vector<std::uint8_t> expected;
      if (meaning == Meaning::Profile) {
        expected = test::cmykTestProfileColour(ink[0], ink[1], ink[2], ink[3]);
      } else if (meaning == Meaning::ProfileOfInvertedSamples) {
        expected =
            test::cmykTestProfileColour(255 - ink[0], 255 - ink[1], 255 - ink[2], 255 - ink[3]);
      } else {
        for (int c = 0; c < 3; ++c)
          expected.push_back(static_cast<std::uint8_t>((255 - ink[c]) * (255 - ink[3]) / 255));
      }
      const ColourValue found = picture.pixel(static_cast<int>(8 * i + 4), 4);
      const int got[3] = {redOf(found), greenOf(found), blueOf(found)};
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], expected[static_cast<std::size_t>(c)], 4) << "patch " << i << " " << c;
    }
  }
}

// The file's segments without its APP1 and APP2 segments.
std::vector<std::uint8_t> withoutApp1AndApp2(const std::vector<std::uint8_t>& jpeg) {
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at + 1] != 0xDA) {
    const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (jpeg[at + 1] != 0xE1 && jpeg[at + 1] != 0xE2)
      out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                 jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
    at += 2 + length;
  }
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
  return out;
}

Bitmap tagged(const Bitmap& picture, ImageMetadata metadata) {
  Bitmap copy = picture;
  copy.setMetadata(shareMetadata(std::move(metadata)));
  return copy;
}

// Written and read again, the three blocks come back byte for byte (a
// ProPhoto profile, an EXIF block, an XMP packet); the pixels are coded as
// without them: taking the segments out gives the untagged stream, which is
// cjpeg's (JpegWriter.StreamEqualsCjpegWithTheSameSettings).
TEST_F(JpegMetadataTest, WriteThenReadKeepsTheThreeBlocks) {
  const Bitmap chart = test::makeColourChart(64, 48);
  const std::string xmp = [] {
    const std::vector<std::uint8_t> bytes = sampleBytes("title.xmp");
    return std::string(bytes.begin(), bytes.end());
  }();
  const ImageMetadata metadata{sampleBytes("prophoto.icc"), sampleBytes("camera.exif"), xmp};
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    const std::vector<std::uint8_t> stream = compressJpeg(tagged(chart, metadata), 85, progressive);
    const Bitmap back = readJpegData(stream);
    ASSERT_NE(back.metadata(), nullptr);
    EXPECT_TRUE(*back.metadata() == metadata);
    EXPECT_TRUE(withoutApp1AndApp2(stream) == compressJpeg(chart, 85, progressive));
  }
}

// Pixels in a grey profile are written converted to sRGB, untagged; the
// caller's picture stays as it was.
TEST_F(JpegMetadataTest, GreyProfileIsConvertedNotEmbedded) {
  const Bitmap chart = test::makeColourChart(32, 24);
  const Bitmap grey = tagged(chart, {sampleBytes("grey.icc"), sampleBytes("camera.exif"), {}});
  const std::vector<std::uint8_t> stream = compressJpeg(grey, 90, false);
  Bitmap converted = grey;
  convertToSrgb(converted);
  EXPECT_TRUE(converted.iccProfile().empty());
  EXPECT_TRUE(stream == compressJpeg(converted, 90, false));
  EXPECT_TRUE(grey.iccProfile() == sampleBytes("grey.icc"));
  EXPECT_TRUE(test::rgbPixels(grey) == test::rgbPixels(chart));
  const Bitmap back = readJpegData(stream);
  ASSERT_NE(back.metadata(), nullptr);
  EXPECT_TRUE(back.metadata()->iccProfile.empty());
  EXPECT_TRUE(back.metadata()->exif == sampleBytes("camera.exif"));
}

// An EXIF block is kept while "Exif\0\0" and it fit one segment (65533
// bytes), an XMP packet up to 65502 bytes; larger ones are left out.
TEST(JpegMetadataSegments, BlocksThatDoNotFitOneSegmentAreLeftOut) {
  struct Case {
    std::size_t exifBytes, xmpBytes;
    std::size_t segments;
  };
  const Case cases[] = {
      {65527, kJpegLargestXmp, 2}, {65528, kJpegLargestXmp, 1}, {65527, kJpegLargestXmp + 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.exifBytes << " " << c.xmpBytes);
    ImageMetadata metadata;
    metadata.exif.assign(c.exifBytes, 'E');
    metadata.xmp.assign(c.xmpBytes, 'X');
    const auto segments = app1Segments(metadata);
    ASSERT_EQ(segments.size(), c.segments);
    for (const auto& segment : segments) EXPECT_LE(segment.size(), 65533u);
  }
}

}  // namespace
}  // namespace pixmend
