#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/bitmap.h"

namespace pixmend::test {

// The bytes of a file below tests/data.
std::vector<std::uint8_t> testDataBytes(const std::string& relative);

// The Adobe RGB (1998) and ProPhoto RGB profiles of tests/data/icc, and a
// Display P3 profile (P3 primaries, D65, the sRGB curve) made by the colour
// engine.
std::vector<std::uint8_t> adobeRgbProfile();
std::vector<std::uint8_t> proPhotoProfile();
std::vector<std::uint8_t> displayP3Profile();
// A grey profile (D50, linear) made by the colour engine.
std::vector<std::uint8_t> greyProfile();

// The bytes of a profile made with the colour engine (a cmsHPROFILE), which
// is closed.
std::vector<std::uint8_t> takeProfileBytes(void* profile);

// The mean CIE76 colour difference (ΔE*ab) of two equally sized pictures
// given as red, green, blue bytes, each read through its profile (sRGB when
// the profile is empty).
double meanDeltaE(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> profile,
                  std::span<const std::uint8_t> otherRgb,
                  std::span<const std::uint8_t> otherProfile);
// The same for two bitmaps, each through its own profile.
double meanDeltaE(const Bitmap& picture, const Bitmap& other);

// A photo-like test picture of sRGB colours: smooth gradients of every hue,
// greys and a few saturated patches, none beyond what Adobe RGB holds.
Bitmap makeColourChart(int width, int height);

// The same colours written in another profile: converted from sRGB and
// tagged with it.
Bitmap inProfile(const Bitmap& srgbPicture, const std::vector<std::uint8_t>& profile);

}  // namespace pixmend::test
