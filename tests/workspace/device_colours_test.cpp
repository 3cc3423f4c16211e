/*
 * Checks the conversion of a picture's colours for showing, either to sRGB or to the profile of a
 * screen. A picture without a usable profile of its own, or with the sRGB one, has to come back
 * sharing its pixels, so showing it costs no copy. One with another profile is converted into a
 * new bitmap and is itself left alone. An indexed picture sits between the two: its palette is
 * converted while its pixels stay shared.
 */
#include "workspace/device_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/colour_profile.h"
#include "imageops/colour_reduction.h"
#include "support/colour_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// Serves as a payload only: the tests check that it is carried through, not what it says.
const std::vector<std::uint8_t> kExif{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};

TEST(DeviceColours, APictureThatShowsAsItIsComesBackSharingItsPixels) {
  const Bitmap chart = test::makeColourChart(30, 20);
  const struct {
    const char* name;
    SharedMetadata metadata;
  } cases[] = {
      {"untagged", nullptr},
      {"EXIF only", shareMetadata({{}, kExif, {}})},
      {"sRGB profile", shareMetadata({ColourProfile::srgb()->bytes(), kExif, {}})},
      {"damaged profile", shareMetadata({std::vector<std::uint8_t>(400, 7), {}, {}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap picture = chart;
    picture.setMetadata(c.metadata);
    // Even a screen with the Adobe RGB profile leaves these pictures as they are, and a damaged
    // profile counts as none instead of raising an error.
    for (const Bitmap& shown :
         {inSrgbColours(picture),
          inDeviceColours(picture, ColourProfile::fromIcc(test::adobeRgbProfile()))}) {
      EXPECT_TRUE(shown.sharesPixelsWith(picture));
      EXPECT_EQ(shown.metadata(), c.metadata);
    }
  }
}

TEST(DeviceColours, APictureInAProfileOfItsOwnIsConvertedIntoACopy) {
  const Bitmap chart = test::makeColourChart(48, 32);
  const SharedProfile adobeScreen = ColourProfile::fromIcc(test::adobeRgbProfile());
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
  } cases[] = {
      {"Adobe RGB", test::adobeRgbProfile()},
      {"ProPhoto", test::proPhotoProfile()},
      {"Display P3", test::displayP3Profile()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap picture = test::inProfile(chart, c.profile);
    // Starting from the existing block keeps the embedded profile. A block with EXIF alone would
    // make this a picture that is shown as it is, and nothing would be converted.
    ImageMetadata withExif = *picture.metadata();
    withExif.exif = kExif;
    picture.setMetadata(shareMetadata(withExif));
    const std::vector<std::uint8_t> levels = test::rgbPixels(picture);
    const SharedMetadata metadata = picture.metadata();

    const Bitmap srgb = inSrgbColours(picture);
    EXPECT_FALSE(srgb.sharesPixelsWith(picture));
    // The levels are sRGB now, so a profile left in place would have them converted a second time.
    EXPECT_TRUE(srgb.iccProfile().empty());
    EXPECT_EQ(srgb.metadata()->exif, kExif);
    EXPECT_LE(test::meanDeltaE(test::rgbPixels(srgb), {}, test::rgbPixels(chart), {}), 1.0);

    // A screen of its own profile gets that profile's levels.
    const Bitmap onAdobe = inDeviceColours(picture, adobeScreen);
    // The result is read through the screen's profile, so what is compared is the colour seen, not
    // the raw levels.
    EXPECT_LE(test::meanDeltaE(test::rgbPixels(onAdobe), test::adobeRgbProfile(),
                               test::rgbPixels(chart), {}),
              1.0);

    // The picture itself keeps its pixels and its block.
    EXPECT_EQ(test::rgbPixels(picture), levels);
    EXPECT_EQ(picture.metadata(), metadata);
  }
}

TEST(DeviceColours, AnIndexedPictureKeepsItsIndicesAndGetsItsPaletteConverted) {
  // Reduced to a palette of its own colours, all within sRGB's reach.
  Bitmap picture = test::inProfile(test::makeColourChart(40, 24), test::adobeRgbProfile());
  reduceColours(picture, kReduceAdaptive);
  const Bitmap srgb = inSrgbColours(picture);
  ASSERT_EQ(srgb.pixelFormat(), PixelFormat::Format8Bit);
  // The pixels are indices, which mean the same before and after, so only the palette has to
  // differ.
  EXPECT_TRUE(srgb.sharesPixelsWith(picture));
  ASSERT_EQ(srgb.palette().size(), picture.palette().size());
  std::vector<std::uint8_t> before, after;
  for (std::size_t i = 0; i < picture.palette().size(); ++i) {
    const PaletteEntry& b = picture.palette()[i];
    const PaletteEntry& a = srgb.palette()[i];
    before.insert(before.end(), {b.red, b.green, b.blue});
    after.insert(after.end(), {a.red, a.green, a.blue});
  }
  // Each list is read in its own colours, the converted one as sRGB and the first through Adobe
  // RGB, so equal colours give a small difference although the numbers differ.
  EXPECT_LE(test::meanDeltaE(after, {}, before, test::adobeRgbProfile()), 1.0);
}

}  // namespace
}  // namespace pixmend
