/*
 * Measures how far apart two pictures look, and makes the colour profiles and the chart such
 * comparisons need. Little CMS takes the pixels from their own profile to Lab, and the mean
 * distance between paired Lab colours is the result, so pictures stored in different profiles can
 * be compared directly. The chart starts out as sRGB colours and convertToProfile moves a copy of
 * it into another profile.
 */
#include "support/colour_support.h"

#include <lcms2.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "colour/colour_conversion.h"
#include "colour/colour_profile.h"
#include "support/test_support.h"

namespace pixmend::test {
namespace {

// Gives L, a and b for each pixel, in the pixels' order. One output double per input byte is
// enough, since a pixel has three bytes and a Lab colour three values.
std::vector<double> labOf(std::span<const std::uint8_t> rgb,
                          std::span<const std::uint8_t> profile) {
  cmsHPROFILE source =
      profile.empty()
          ? cmsCreate_sRGBProfile()
          : cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  if (source == nullptr) throw std::runtime_error("unreadable colour profile");
  // A null white point means D50 to Little CMS.
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM transform =
      cmsCreateTransform(source, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  std::vector<double> out(rgb.size());
  if (transform != nullptr) {
    // The count is in pixels, not bytes: 300 bytes are 100 pixels.
    cmsDoTransform(transform, rgb.data(), out.data(), static_cast<cmsUInt32Number>(rgb.size() / 3));
    cmsDeleteTransform(transform);
  }
  // Both profiles are closed before a failed transform is reported, so the throw below leaks
  // neither.
  cmsCloseProfile(lab);
  cmsCloseProfile(source);
  if (transform == nullptr) throw std::runtime_error("no transform to Lab");
  return out;
}

}  // namespace

std::vector<std::uint8_t> testDataBytes(const std::string& relative) {
  std::ifstream in(testDataPath(relative), std::ios::binary);
  // A missing file throws with its name, so a test doesn't go on with empty bytes.
  if (!in) throw std::runtime_error("missing test data: " + relative);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> adobeRgbProfile() { return testDataBytes("icc/colord/AdobeRGB1998.icc"); }
std::vector<std::uint8_t> proPhotoProfile() { return testDataBytes("icc/colord/ProPhotoRGB.icc"); }
std::vector<std::uint8_t> displayP3Profile() {
  return makeRgbProfile(kDisplayP3Primaries, {TransferCurve::Kind::Srgb}, "Display P3");
}

std::vector<std::uint8_t> greyProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), linear);
  // The profile keeps its own copy of the curve, so the curve can go before the profile is saved.
  cmsFreeToneCurve(linear);
  return takeProfileBytes(grey);
}

std::vector<std::uint8_t> takeProfileBytes(void* profile) {
  cmsUInt32Number size = 0;
  // The first call, without a buffer, reports the size and the second fills the bytes. The handle
  // is closed here, so a caller must not use or close it afterwards.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

double meanDeltaE(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> profile,
                  std::span<const std::uint8_t> otherRgb,
                  std::span<const std::uint8_t> otherProfile) {
  // Pixels are compared pairwise, and an empty picture would divide zero by zero at the end.
  if (rgb.size() != otherRgb.size() || rgb.empty()) {
    throw std::invalid_argument("pictures of different sizes");
  }
  const std::vector<double> a = labOf(rgb, profile);
  const std::vector<double> b = labOf(otherRgb, otherProfile);
  double sum = 0;
  // One step is one pixel: Lab differences of 3, 4 and 0 add a distance of 5.
  for (std::size_t i = 0; i < a.size(); i += 3) {
    sum += std::sqrt((a[i] - b[i]) * (a[i] - b[i]) + (a[i + 1] - b[i + 1]) * (a[i + 1] - b[i + 1]) +
                     (a[i + 2] - b[i + 2]) * (a[i + 2] - b[i + 2]));
  }
  return sum / static_cast<double>(a.size() / 3);
}

double meanDeltaE(const Bitmap& picture, const Bitmap& other) {
  return meanDeltaE(rgbPixels(picture), picture.iccProfile(), rgbPixels(other), other.iccProfile());
}

Bitmap makeColourChart(int width, int height) {
  Bitmap chart;
  chart.setPixelFormat(PixelFormat::Format24Bit);
  chart.setSize(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = chart.row(y);
    // Runs from 0 in the top row to 1 in the last; the max keeps a chart of one row from dividing
    // by zero.
    const double v = static_cast<double>(y) / std::max(1, height - 1);
    for (int x = 0; x < width; ++x) {
      // The hue circle in six sectors across the width: at x = 150 of 600 the hue is 1.5, so the
      // sector is 1 and f is 0.5.
      const double hue = 6.0 * x / width;
      const int sector = static_cast<int>(hue) % 6;
      const double f = hue - std::floor(hue);
      // Saturation falls towards the bottom, lightness follows a gentle wave.
      const double saturation = 0.85 * (1.0 - v);
      // Stays between 0.35 and 0.95, so the products with 255 below fit a byte.
      const double value = 0.35 + 0.6 * (0.5 + 0.5 * std::sin(3.0 * v + x * 0.01));
      // p is the weakest channel; across a sector q falls from value to p while t rises from p to
      // value.
      const double p = value * (1 - saturation);
      const double q = value * (1 - saturation * f);
      const double t = value * (1 - saturation * (1 - f));
      // These are the channels of sector 0, which the default case leaves as they are.
      double r = value, g = t, b = p;
      switch (sector) {
        case 1:
          r = q, g = value, b = p;
          break;
        case 2:
          r = p, g = value, b = t;
          break;
        case 3:
          r = p, g = q, b = value;
          break;
        case 4:
          r = t, g = p, b = value;
          break;
        case 5:
          r = value, g = p, b = q;
          break;
        default:
          break;
      }
      // A 24-bit row holds blue, green, red.
      row[x * 3] = static_cast<std::uint8_t>(std::lround(b * 255));
      row[x * 3 + 1] = static_cast<std::uint8_t>(std::lround(g * 255));
      row[x * 3 + 2] = static_cast<std::uint8_t>(std::lround(r * 255));
    }
  }
  return chart;
}

Bitmap inProfile(const Bitmap& srgbPicture, const std::vector<std::uint8_t>& profile) {
  Bitmap tagged = srgbPicture;
  convertToProfile(tagged, ColourProfile::fromIcc(profile));
  return tagged;
}

}  // namespace pixmend::test
