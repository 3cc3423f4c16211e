#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/tiff/tiff_reader.h"
#include "support/metadata_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

class TiffMetadataTest : public test::MetadataSamplesTest {};

// Pillow wrote the ICC tag and the XMLPacket tag; a profile is kept only for
// the pixels it describes, a damaged one is dropped and the picture reads.
TEST_F(TiffMetadataTest, ReaderKeepsWhatTheFileCarries) {
  const Expected table[] = {
      {"tagged.tif", "adobe.icc", nullptr, "title.xmp"},
      // YCbCr under JPEG compression, read through libtiff's RGBA interface.
      {"ycbcr.tif", "adobe.icc", nullptr, nullptr},
      {"cut_profile.tif", nullptr, nullptr, "title.xmp"},
      {"grey.tif", "grey.icc", nullptr, nullptr},
      {"grey_rgb_profile.tif", nullptr, nullptr, nullptr},
      // The inks went through the profile to sRGB.
      {"cmyk_profile.tif", nullptr, nullptr, nullptr},
  };
  for (const Expected& row : table) {
    const Bitmap picture = readTiffFile(sample(row.file));
    EXPECT_GT(picture.width(), 0) << row.file;
    expectMetadata(picture, row);
  }
}

// CMYK samples decoded directly go through the file's CMYK profile; without
// one, the plain formula as before.
TEST_F(TiffMetadataTest, CmykConvertsThroughItsProfile) {
  for (const bool withProfile : {true, false}) {
    SCOPED_TRACE(withProfile);
    const Bitmap picture = readTiffFile(sample(withProfile ? "cmyk_profile.tif" : "cmyk.tif"));
    ASSERT_EQ(picture.pixelFormat(), PixelFormat::Format24Bit);
    for (std::size_t i = 0; i < std::size(test::kCmykPatchInks); ++i) {
      const auto& ink = test::kCmykPatchInks[i];
      std::vector<std::uint8_t> expected;
      if (withProfile) {
        expected = test::cmykTestProfileColour(ink[0], ink[1], ink[2], ink[3]);
      } else {
        for (int c = 0; c < 3; ++c)
          expected.push_back(
              static_cast<std::uint8_t>(((255 - ink[c]) * (255 - ink[3]) + 127) / 255));
      }
      const ColourValue found = picture.pixel(static_cast<int>(8 * i + 4), 4);
      const int got[3] = {redOf(found), greenOf(found), blueOf(found)};
      // Lossless: what is left is the profile grid's interpolation.
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], expected[static_cast<std::size_t>(c)], withProfile ? 3 : 0)
            << "patch " << i << " " << c;
    }
  }
}

}  // namespace
}  // namespace pixmend
