#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/colour_conversion.h"
#include "formats/webp/webp_reader.h"
#include "formats/webp/webp_writer.h"
#include "support/colour_support.h"
#include "support/metadata_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

class WebpMetadataTest : public test::MetadataSamplesTest {
 protected:
  static std::string titleXmp() {
    const std::vector<std::uint8_t> bytes = sampleBytes("title.xmp");
    return {bytes.begin(), bytes.end()};
  }
};

// Pillow wrote the ICCP and EXIF chunks; the XMP chunk and the EXIF chunk
// with JPEG's "Exif\0\0" prefix were put in by hand.
TEST_F(WebpMetadataTest, ReaderKeepsWhatTheFileCarries) {
  const Expected table[] = {
      {"tagged.webp", "adobe.icc", "camera.exif", "title.xmp"},
      {"prefixed_exif.webp", nullptr, "camera.exif", nullptr},
      {"cut_profile.webp", nullptr, "camera.exif", nullptr},
      {"junk_exif.webp", "adobe.icc", nullptr, nullptr},
      {"grey_profile.webp", nullptr, nullptr, nullptr},
  };
  for (const Expected& row : table) {
    const Bitmap picture = readWebpFile(sample(row.file));
    EXPECT_EQ(picture.width(), 40) << row.file;
    EXPECT_EQ(picture.height(), 30) << row.file;
    expectMetadata(picture, row);
  }
}

// The chunks of a RIFF WebP file by name, in order.
std::vector<std::string> chunkNames(const std::vector<std::uint8_t>& file) {
  std::vector<std::string> names;
  for (std::size_t at = 12; at + 8 <= file.size();) {
    names.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(at + 4));
    const std::size_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                             static_cast<std::size_t>(file[at + 7]) << 24;
    at += 8 + size + (size & 1);
  }
  return names;
}

// The payload of the file's image chunk (VP8 or VP8L).
std::vector<std::uint8_t> imageChunk(const std::vector<std::uint8_t>& file) {
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::string name(file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(at + 4));
    const std::size_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                             static_cast<std::size_t>(file[at + 7]) << 24;
    if (name == "VP8 " || name == "VP8L")
      return {file.begin() + static_cast<std::ptrdiff_t>(at + 8),
              file.begin() + static_cast<std::ptrdiff_t>(at + 8 + size)};
    at += 8 + size + (size & 1);
  }
  return {};
}

// Written and read again, the three blocks come back byte for byte, lossy
// and lossless. The picture is coded as without them; untagged, the file is
// the encoder's plain one-chunk file as before.
TEST_F(WebpMetadataTest, WriteThenReadKeepsTheThreeBlocks) {
  const Bitmap chart = test::makeColourChart(48, 32);
  const ImageMetadata metadata{sampleBytes("adobe.icc"), sampleBytes("camera.exif"), titleXmp()};
  Bitmap tagged = chart;
  tagged.setMetadata(shareMetadata(metadata));
  for (bool lossless : {false, true}) {
    SCOPED_TRACE(lossless);
    const std::vector<std::uint8_t> file = webpFileData(tagged, 80, lossless);
    const std::vector<std::uint8_t> plain = webpFileData(chart, 80, lossless);
    EXPECT_EQ(chunkNames(file), (std::vector<std::string>{
                                    "VP8X", "ICCP", lossless ? "VP8L" : "VP8 ", "EXIF", "XMP "}));
    EXPECT_EQ(chunkNames(plain), std::vector<std::string>{lossless ? "VP8L" : "VP8 "});
    EXPECT_TRUE(imageChunk(file) == imageChunk(plain));
    const Bitmap back = readWebpData(file);
    ASSERT_NE(back.metadata(), nullptr);
    EXPECT_TRUE(*back.metadata() == metadata);
    if (lossless) {
      EXPECT_TRUE(test::rgbPixels(back) == test::rgbPixels(chart));
    }
  }
}

// Only the blocks a picture has are written; pixels in a grey profile are
// written converted to sRGB and untagged.
TEST_F(WebpMetadataTest, WritesOnlyWhatFitsTheFile) {
  const Bitmap chart = test::makeColourChart(32, 24);
  struct Case {
    const char* label;
    ImageMetadata metadata;
    std::vector<std::string> chunks;
    bool convertedToSrgb;
  };
  const Case cases[] = {
      {"XMP only", {{}, {}, titleXmp()}, {"VP8X", "VP8L", "XMP "}, false},
      {"profile only", {sampleBytes("adobe.icc"), {}, {}}, {"VP8X", "ICCP", "VP8L"}, false},
      {"grey profile",
       {sampleBytes("grey.icc"), sampleBytes("camera.exif"), {}},
       {"VP8X", "VP8L", "EXIF"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bitmap picture = chart;
    picture.setMetadata(shareMetadata(c.metadata));
    const std::vector<std::uint8_t> file = webpFileData(picture, 75, true);
    EXPECT_EQ(chunkNames(file), c.chunks);
    const Bitmap back = readWebpData(file);
    Bitmap expected = picture;
    if (c.convertedToSrgb) convertToSrgb(expected);
    EXPECT_TRUE(test::rgbPixels(back) == test::rgbPixels(expected));
    EXPECT_EQ(test::rgbPixels(back) == test::rgbPixels(chart), !c.convertedToSrgb);
  }
}

}  // namespace
}  // namespace pixmend
