/*
 * Checks the opening of ICC profiles and the conversion of pictures that carry one into plain
 * sRGB. The conversion tests share one path: build a small bitmap, give it metadata holding
 * profile bytes, run convertToSrgb on it in place, then look at its levels, its layout and the
 * metadata left behind. Where a test attaches the metadata itself, it does so after the pixels are
 * final, so the profile describes the levels just written. Colours are compared within tolerances
 * where eight-bit rounding comes in, and exactly where two layouts have to agree.
 */
#include "colour/colour_conversion.h"

#include <gtest/gtest.h>

#include "colour/colour_profile.h"
#include "support/colour_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::adobeRgbProfile;
using test::displayP3Profile;
using test::greyProfile;
using test::makeColourChart;
using test::meanDeltaE;
using test::proPhotoProfile;
using test::rgbPixels;

std::vector<std::uint8_t> srgbProfileBytes() { return ColourProfile::srgb()->bytes(); }

TEST(ColourProfile, OpensWhatItCanTransformAndRefusesTheRest) {
  const std::vector<std::uint8_t> adobe = adobeRgbProfile();
  std::vector<std::uint8_t> badTag = adobe;
  // Every entry of the tag table points past the end.
  const int tags = badTag[131];
  // An ICC profile has a 128-byte header, a big-endian 32-bit tag count, then 12-byte entries of
  // signature, offset and size. Byte 131 is the low byte of the count, enough for fewer than 256
  // tags. Setting the fifth byte of an entry, at 136 for the first, raises its offset to at least
  // 0x7F000000 and leaves the rest of the profile intact.
  for (int i = 0; i < tags; ++i) badTag[132 + 12 * i + 4] = 0x7F;
  const std::vector<std::uint8_t> cutInHalf(adobe.begin(), adobe.begin() + adobe.size() / 2);
  // Refused inputs still fill in a space, but the loop moves on before reading it. A null
  // description means the text is not checked.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool opens;
    bool srgb;
    ProfileSpace space;
    const char* description;
  } cases[] = {
      {"Adobe RGB", adobe, true, false, ProfileSpace::Rgb, "Compatible with Adobe RGB (1998)"},
      {"ProPhoto", proPhotoProfile(), true, false, ProfileSpace::Rgb, "ProPhoto RGB"},
      {"Display P3", displayP3Profile(), true, false, ProfileSpace::Rgb, "Display P3"},
      {"sRGB", srgbProfileBytes(), true, true, ProfileSpace::Rgb, nullptr},
      {"grey", greyProfile(), true, false, ProfileSpace::Grey, nullptr},
      {"empty", {}, false, false, ProfileSpace::Rgb, nullptr},
      {"truncated", {adobe.begin(), adobe.begin() + 600}, false, false, ProfileSpace::Rgb, nullptr},
      // Cut after the tags the engine needs to build a transform.
      {"cut in half", cutInHalf, false, false, ProfileSpace::Rgb, nullptr},
      {"random bytes", test::randomBytes(4000, 7), false, false, ProfileSpace::Rgb, nullptr},
      {"bad tag offset", badTag, false, false, ProfileSpace::Rgb, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SharedProfile profile = ColourProfile::fromIcc(c.bytes);
    // A mismatch ends the test here, before a null profile could be dereferenced; a profile that
    // is rightly refused is skipped on the next line.
    ASSERT_EQ(profile != nullptr, c.opens);
    if (!profile) continue;
    EXPECT_EQ(profile->isSrgb(), c.srgb);
    EXPECT_EQ(profile->space(), c.space);
    if (c.description) {
      EXPECT_EQ(profile->description(), c.description);
    }
    EXPECT_EQ(profile->bytes(), c.bytes);
    // Opening the same bytes again gives the profile already open.
    EXPECT_EQ(ColourProfile::fromIcc(c.bytes), profile);
  }
}

TEST(ColourConversion, TaggedPicturesComeBackToTheirSrgbColours) {
  const Bitmap chart = makeColourChart(96, 64);
  for (const auto& [name, profile] :
       {std::pair{"Adobe RGB", adobeRgbProfile()}, std::pair{"ProPhoto", proPhotoProfile()},
        std::pair{"Display P3", displayP3Profile()}}) {
    SCOPED_TRACE(name);
    // The stored levels have to move by more than 10, or the colour checks after the round trip
    // would also pass for a conversion that does nothing.
    const Bitmap tagged = test::inProfile(chart, profile);
    EXPECT_EQ(tagged.iccProfile(), profile);
    // The levels differ, the colours they mean do not.
    EXPECT_GT(test::largestDifference(rgbPixels(tagged), rgbPixels(chart)), 10);
    EXPECT_LT(meanDeltaE(tagged, chart), 0.6);

    // Converting a copy lets the last check show that clearing its profile does not reach the
    // bitmap it was copied from.
    Bitmap back = tagged;
    convertToSrgb(back);
    EXPECT_TRUE(back.iccProfile().empty());
    // Eight bits a level in a wider space round a little.
    EXPECT_LE(test::largestDifference(rgbPixels(back), rgbPixels(chart)), 10);
    EXPECT_LT(meanDeltaE(back, chart), 0.5);
    // The picture it came from is untouched.
    EXPECT_EQ(tagged.iccProfile(), profile);
  }
}

// Direct colours and palette indices describe the same eight pixels, so the layouts that keep
// eight bits a level must agree exactly once converted.
TEST(ColourConversion, EveryLayoutConvertsToTheSameColours) {
  const std::vector<std::uint32_t> colours = {0x2040C0, 0xFFFFFF, 0x000000, 0x10A050,
                                              0x808080, 0xC03020, 0x00FFFF, 0x7F3F1F};
  Palette palette;
  std::vector<std::uint32_t> indices;
  // Entry i holds colour i, so the indices run from 0 to 7 and fill the 4 by 2 bitmap in the same
  // order as the direct colours.
  for (std::uint32_t c : colours) {
    indices.push_back(static_cast<std::uint32_t>(palette.size()));
    palette.push_back(PaletteEntry::of(c));
  }
  const SharedMetadata tag = shareMetadata({adobeRgbProfile(), {0x4D, 0x4D, 0, 42}, "<x/>"});
  std::vector<std::uint8_t> expected;
  for (const PixelFormat format :
       {PixelFormat::Format24Bit, PixelFormat::Format32Bit, PixelFormat::FormatDevice,
        PixelFormat::Format8Bit, PixelFormat::Format16Bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    // Indexed layouts are built from the palette. The others start at 24 bits and change layout
    // before the profile is attached.
    Bitmap picture = isIndexed(format) ? test::makeBitmap(format, 4, 2, indices, palette)
                                       : test::makeBitmap(PixelFormat::Format24Bit, 4, 2, colours);
    if (!isIndexed(format)) picture.setPixelFormat(format);
    picture.setMetadata(tag);
    convertToSrgb(picture);
    // The profile goes, the photo's own data stays.
    ASSERT_TRUE(picture.metadata());
    EXPECT_TRUE(picture.iccProfile().empty());
    EXPECT_EQ(picture.metadata()->xmp, "<x/>");
    EXPECT_EQ(picture.metadata()->exif, tag->exif);
    if (format == PixelFormat::Format16Bit) {
      EXPECT_EQ(picture.pixelFormat(), PixelFormat::Format24Bit);
      continue;  // its levels were already rounded to 5 and 6 bits
    }
    // Written pixels of the display's layout take its fixed 32-bit form.
    EXPECT_EQ(picture.pixelFormat(),
              format == PixelFormat::FormatDevice ? PixelFormat::Format32Bit : format);
    // The first layout in the list, 24-bit, supplies the reference for the later ones, so its own
    // comparison is trivially true.
    if (expected.empty()) expected = rgbPixels(picture);
    EXPECT_EQ(rgbPixels(picture), expected);
  }
  // Adobe RGB's levels of these colours are not sRGB's.
  EXPECT_NE(expected, rgbPixels(test::makeBitmap(PixelFormat::Format24Bit, 4, 2, colours)));
}

TEST(ColourConversion, KeepsTheFourthByteOf32BitPixels) {
  Bitmap picture = test::makeBitmap(PixelFormat::Format24Bit, 3, 1, {0x336699, 0xCC9966, 0x0});
  picture.setPixelFormat(PixelFormat::Format32Bit);
  const std::uint8_t fourth[3] = {0, 128, 255};
  // Pixel x starts at byte 4x, which puts the fourth bytes at 3, 7 and 11. They are written after
  // the change to 32 bits because the 24-bit layout has no room for them.
  for (int x = 0; x < 3; ++x) picture.row(0)[x * 4 + 3] = fourth[x];
  picture.setMetadata(shareMetadata({proPhotoProfile(), {}, {}}));
  convertToSrgb(picture);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(picture.row(0)[x * 4 + 3], fourth[x]);
}

// Colours convert as the opaque picture's do; alpha, of the alpha layout or
// of palette entries, stays as it was.
TEST(ColourConversion, AlphaIsKeptWhileColoursConvert) {
  const std::vector<std::uint8_t> rgba = {51, 102, 153, 0,   204, 153, 102, 128,
                                          0,  0,   0,   255, 250, 10,  20,  7};
  const SharedMetadata tagged = shareMetadata({proPhotoProfile(), {}, {}});
  Bitmap picture = test::makeRgbaBitmap(4, 1, rgba);
  picture.setMetadata(tagged);
  // The same four colours without alpha are the reference. Equality even for the first pixel,
  // whose alpha is 0, shows that levels are converted straight, neither scaled by alpha nor
  // blanked where transparent.
  Bitmap opaque = test::makeBitmap(PixelFormat::Format24Bit, 4, 1,
                                   {makeColour(51, 102, 153), makeColour(204, 153, 102),
                                    makeColour(0, 0, 0), makeColour(250, 10, 20)});
  opaque.setMetadata(tagged);
  convertToSrgb(picture);
  convertToSrgb(opaque);
  ASSERT_EQ(picture.pixelFormat(), PixelFormat::Format32BitAlpha);
  EXPECT_EQ(rgbPixels(picture), rgbPixels(opaque));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.alphaAt(x, 0), rgba[4 * x + 3]) << x;

  // The third entry names no alpha and so counts as 255. The final colour check keeps the alpha
  // checks from passing on a palette that was never converted.
  Bitmap indexed = test::makeBitmap(
      PixelFormat::Format8Bit, 3, 1, {0, 1, 2},
      {PaletteEntry{200, 30, 40, 0}, PaletteEntry{10, 220, 30, 90}, PaletteEntry{5, 6, 250}});
  indexed.setMetadata(tagged);
  convertToSrgb(indexed);
  ASSERT_EQ(indexed.palette().size(), 3u);
  EXPECT_EQ(indexed.palette()[0].alpha, 0);
  EXPECT_EQ(indexed.palette()[1].alpha, 90);
  EXPECT_EQ(indexed.palette()[2].alpha, 255);
  EXPECT_NE(indexed.palette()[1].colour(), makeColour(10, 220, 30));  // converted
}

TEST(ColourConversion, SrgbAndUntaggedPicturesKeepTheirPixels) {
  const Bitmap chart = makeColourChart(40, 30);
  for (const auto& [name, metadata] :
       {std::pair{"untagged", SharedMetadata{}},
        std::pair{"sRGB profile", shareMetadata({srgbProfileBytes(), {}, "<x/>"})},
        std::pair{"damaged profile", shareMetadata({{1, 2, 3}, {}, {}})}}) {
    SCOPED_TRACE(name);
    Bitmap picture = chart;
    picture.setMetadata(metadata);
    // With no profile to transform from, convertToSrgb must leave the pixels alone yet still drop
    // the profile bytes, damaged ones included. Shared pixels are a stricter test than equal
    // levels, since they also rule out a needless copy.
    EXPECT_EQ(profileToTransform(picture), nullptr);
    convertToSrgb(picture);
    EXPECT_TRUE(picture.sharesPixelsWith(chart));
    EXPECT_TRUE(picture.iccProfile().empty());
  }
}

TEST(ColourConversion, GreyProfileConvertsAGreyPalette) {
  Palette greys;
  for (int level = 0; level < 256; ++level) {
    const auto l = static_cast<std::uint8_t>(level);
    greys.push_back({l, l, l});
  }
  greys[64].alpha = 90;
  Bitmap picture = test::makeBitmap(PixelFormat::Format8Bit, 3, 1, {0, 64, 255}, greys);
  picture.setMetadata(shareMetadata({greyProfile(), {}, {}}));
  convertToSrgb(picture);
  // Linear light 64/255 is a lighter sRGB level; black and white stay.
  EXPECT_EQ(picture.pixel(0, 0), 0x000000u);
  EXPECT_EQ(picture.pixel(2, 0), 0xFFFFFFu);
  // 64/255 is about 0.251, and the sRGB curve gives 1.055 * 0.251^(1/2.4) - 0.055, about 0.538, or
  // level 137. The bounds allow for rounding but exclude an unconverted 64.
  const std::uint8_t mid = redOf(picture.pixel(1, 0));
  EXPECT_GT(mid, 120);
  EXPECT_LT(mid, 150);
  EXPECT_EQ(picture.pixel(1, 0), makeColour(mid, mid, mid));
  EXPECT_EQ(picture.palette()[64].alpha, 90);  // alpha is not colour
}

TEST(ColourProfile, MadeProfilesFollowTheirCurve) {
  // A linear Rec. 709 profile gives mid grey as a brighter sRGB level; one
  // with the sRGB curve is sRGB itself.
  const SharedProfile linear = ColourProfile::fromIcc(
      makeRgbProfile(kBt709Primaries, {TransferCurve::Kind::Gamma, 1.0}, "linear"));
  // The description is only "s", so the profile has to be recognised as sRGB by something other
  // than its name.
  const SharedProfile srgbCurve =
      ColourProfile::fromIcc(makeRgbProfile(kBt709Primaries, {TransferCurve::Kind::Srgb}, "s"));
  ASSERT_TRUE(linear && srgbCurve);
  EXPECT_FALSE(linear->isSrgb());
  EXPECT_TRUE(srgbCurve->isSrgb());
  Bitmap grey = test::makeBitmap(PixelFormat::Format24Bit, 1, 1, {0x404040});
  grey.setMetadata(shareMetadata({linear->bytes(), {}, {}}));
  convertToSrgb(grey);
  // 0x40 is 64, the same linear 0.251 as in the grey palette test, so a level near 137 is
  // expected, a little above the 128 asked for here.
  EXPECT_GT(redOf(grey.pixel(0, 0)), 0x80);
}

}  // namespace
}  // namespace pixmend
