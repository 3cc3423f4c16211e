#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "support/test_support.h"

namespace pixmend::test {

// A CMYK input profile made by the colour engine whose inks mean colours far
// from the plain formula (light = (1 - ink)(1 - black)): red and blue take
// powers 0.8 and 1.25 of it. Its grid of 11 points a channel makes it larger
// than one JPEG segment.
std::vector<std::uint8_t> cmykTestProfile();
// The sRGB red, green and blue cmykTestProfile gives four inks (0 = none).
std::vector<std::uint8_t> cmykTestProfileColour(int c, int m, int y, int k);
// A grey profile of gamma 1.8.
std::vector<std::uint8_t> greyTestProfile();

// The inks of the CMYK samples' patches, 8 x 8 pixels each from the left.
inline constexpr int kCmykPatchInks[][4] = {{0, 0, 0, 0},   {255, 0, 0, 0},     {0, 128, 0, 0},
                                            {0, 0, 0, 128}, {64, 128, 192, 32}, {200, 100, 50, 0}};

// A suite whose tests read the files of tools/metadata_samples.py: pictures
// with colour profiles, EXIF and XMP written by Pillow, heif-enc and by hand,
// and what a reader must find in them (adobe.icc, prophoto.icc, grey.icc,
// camera.exif, title.xmp).
class MetadataSamplesTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static std::string sample(const std::string& name);
  static std::vector<std::uint8_t> sampleBytes(const std::string& name);

  // A reader's table row: the file, and the names of the samples holding the
  // profile, EXIF and XMP its picture must carry (nullptr: none).
  struct Expected {
    const char* file;
    const char* profile;
    const char* exif;
    const char* xmp;
  };
  // Checks the picture's metadata against the row, byte for byte.
  static void expectMetadata(const Bitmap& picture, const Expected& row);

 private:
  static std::unique_ptr<TemporaryFolder> samples_;
};

}  // namespace pixmend::test
