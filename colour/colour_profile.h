#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pixmend {

// The colour space a profile's pixels are in.
enum class ProfileSpace { Rgb, Grey, Cmyk };

// An ICC profile opened for transforms. Profiles are immutable and shared:
// the ones a file carries are opened through fromIcc, which remembers the
// last few so that the pictures of one document open theirs once.
class ColourProfile {
 public:
  // The profile in bytes, or nullptr when they are not one this program can
  // transform from: damaged, truncated, or of another colour space than RGB,
  // grey and CMYK. A reader that gets nullptr treats its picture as untagged.
  static std::shared_ptr<const ColourProfile> fromIcc(std::span<const std::uint8_t> bytes);
  // The sRGB profile (IEC 61966-2.1), what untagged pixels are taken to be.
  static std::shared_ptr<const ColourProfile> srgb();

  ~ColourProfile();
  ColourProfile(const ColourProfile&) = delete;
  ColourProfile& operator=(const ColourProfile&) = delete;

  ProfileSpace space() const { return space_; }
  // Whether pixels in this profile show as they are on an sRGB screen: the
  // profile is sRGB itself or gives the same 8-bit levels. Such pictures are
  // shown, copied and written without a transform.
  bool isSrgb() const { return isSrgb_; }
  // The profile's own name ("Adobe RGB (1998)"), UTF-8; empty when it has none.
  const std::string& description() const { return description_; }
  // The bytes the profile was opened from; for srgb(), a profile written by
  // the colour engine.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // The colour engine's handle (a cmsHPROFILE).
  void* handle() const { return handle_; }

 private:
  // Only this class makes profiles (through make_shared, hence public).
  struct Key {};

 public:
  ColourProfile(Key, void* handle, std::vector<std::uint8_t> bytes);

 private:
  void* handle_;
  std::vector<std::uint8_t> bytes_;
  ProfileSpace space_ = ProfileSpace::Rgb;
  bool isSrgb_ = false;
  std::string description_;
};

using SharedProfile = std::shared_ptr<const ColourProfile>;

// A point of the CIE 1931 xy chromaticity diagram.
struct Chromaticity {
  double x = 0;
  double y = 0;
};

// The primaries and white point of an RGB colour space.
struct Primaries {
  Chromaticity red;
  Chromaticity green;
  Chromaticity blue;
  Chromaticity white;
};

// The primaries of the common RGB spaces.
inline constexpr Primaries kBt709Primaries{
    {0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}, {0.3127, 0.3290}};
inline constexpr Primaries kDisplayP3Primaries{
    {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3127, 0.3290}};
inline constexpr Primaries kBt2020Primaries{
    {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, {0.3127, 0.3290}};

// How a colour space's levels map to light.
struct TransferCurve {
  enum class Kind { Srgb, Bt709, Gamma };
  Kind kind = Kind::Srgb;
  double gamma = 1.0;  // Gamma only: light = level ^ gamma (1 is linear)
};

// An ICC profile of the RGB space with these primaries and this curve, for
// files that describe their colours by numbers instead of a profile (a HEIF
// colour description) and for tests.
std::vector<std::uint8_t> makeRgbProfile(const Primaries& primaries, const TransferCurve& curve,
                                         const std::string& description);

}  // namespace pixmend
