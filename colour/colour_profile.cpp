/*
 * Opens ICC profiles through Little CMS and builds new ones from primaries and a curve. An opened
 * profile is checked in stages, from its size field through its colour space and class to a trial
 * transform to sRGB, and only one that passes them all is remembered and handed out. Each
 * ColourProfile owns its engine handle and closes it when the last holder lets go. The list of
 * remembered profiles is shared by all threads behind a mutex.
 */
#include "colour/colour_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace pixmend {
namespace {

// Profiles opened lately, so that the pictures of one file or one camera
// share one handle.
constexpr std::size_t kRememberedProfiles = 8;

// Takes each wchar_t as one whole code point. U+00E9, for example, falls in the two-byte range and
// becomes 0xC3 0xA9; values from 0x110000 up are dropped.
std::string utf8Of(const std::wstring& text) {
  std::string out;
  for (wchar_t w : text) {
    const auto c = static_cast<std::uint32_t>(w);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string descriptionOf(cmsHPROFILE handle) {
  // The first call, with no buffer, only asks for the size in bytes. A name over 65536 bytes
  // counts as none, which bounds the allocation below.
  const cmsUInt32Number size =
      cmsGetProfileInfo(handle, cmsInfoDescription, "en", "US", nullptr, 0);
  if (size == 0 || size > (1u << 16)) return {};
  // The size is in bytes, so it is divided down to characters; the extra zero keeps the text
  // terminated for wcslen, which then cuts off the unused tail.
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  cmsGetProfileInfo(handle, cmsInfoDescription, "en", "US", text.data(),
                    static_cast<cmsUInt32Number>(text.size() * sizeof(wchar_t)));
  text.resize(std::wcslen(text.c_str()));
  while (!text.empty() && text.back() == L' ') text.pop_back();
  return utf8Of(text);
}

cmsToneCurve* srgbCurve() {
  // Type 4 takes g, a, b, c, d: light is (a * x + b) ^ g from d upwards and c * x below it. The
  // two parts meet at 0.04045, where both give about 0.0031.
  const cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

// Whether every level of a grid of RGB colours comes out of the profile
// within one 8-bit level of sRGB.
bool givesSrgbLevels(cmsHPROFILE handle, cmsHPROFILE srgb) {
  cmsHTRANSFORM transform = cmsCreateTransform(handle, TYPE_RGB_8, srgb, TYPE_RGB_16,
                                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  if (transform == nullptr) return false;
  constexpr int kSteps = 6;
  std::vector<std::uint8_t> in;
  for (int r = 0; r < kSteps; ++r)
    for (int g = 0; g < kSteps; ++g)
      for (int b = 0; b < kSteps; ++b) {
        for (int level : {r, g, b})
          in.push_back(static_cast<std::uint8_t>(level * 255 / (kSteps - 1)));
      }
  std::vector<std::uint16_t> out(in.size());
  cmsDoTransform(transform, in.data(), out.data(), static_cast<cmsUInt32Number>(in.size() / 3));
  cmsDeleteTransform(transform);
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Multiplying by 257 stretches 8 bits to 16 (255 becomes 65535), so 257 is one 8-bit level. An
    // input of 51 expects 13107 and passes from 12850 to 13364.
    if (std::abs(int{out[i]} - int{in[i]} * 257) > 257) return false;
  }
  return true;
}

std::vector<std::uint8_t> bytesOf(cmsHPROFILE handle) {
  cmsUInt32Number size = 0;
  // Called twice: without a buffer to learn the size, then to fill it. Either failure gives an
  // empty vector.
  if (!cmsSaveProfileToMem(handle, nullptr, &size) || size == 0) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(handle, bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

}  // namespace

ColourProfile::ColourProfile(Key, void* handle, std::vector<std::uint8_t> bytes)
    : handle_(handle), bytes_(std::move(bytes)) {}

ColourProfile::~ColourProfile() { cmsCloseProfile(handle_); }

// Made once, on first use, and kept for the whole run, so that callers can compare it by pointer.
SharedProfile ColourProfile::srgb() {
  static const SharedProfile profile = [] {
    cmsHPROFILE handle = cmsCreate_sRGBProfile();
    auto made = std::make_shared<ColourProfile>(Key{}, handle, bytesOf(handle));
    made->isSrgb_ = true;
    made->description_ = "sRGB IEC61966-2.1";
    return made;
  }();
  return profile;
}

SharedProfile ColourProfile::fromIcc(std::span<const std::uint8_t> bytes) {
  // The header alone is 128 bytes; a profile's size field must agree with
  // what the file gave.
  if (bytes.size() < 132) return nullptr;
  // The engine reads a profile cut short as far as it goes; one whose header
  // promises more bytes than there are is damaged.
  const std::uint32_t declared = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                                 std::uint32_t{bytes[2]} << 8 | bytes[3];
  // Bytes after the declared end are accepted; only a size larger than the data, or too small for
  // a header and tag count, is refused.
  if (declared < 132 || declared > bytes.size()) return nullptr;
  static std::mutex mutex;
  static std::vector<SharedProfile> remembered;
  {
    const std::lock_guard lock(mutex);
    for (const SharedProfile& profile : remembered) {
      // Compares whole contents, so equal profiles from different files share one object for as
      // long as it is remembered.
      if (std::ranges::equal(profile->bytes(), bytes)) return profile;
    }
  }
  cmsHPROFILE handle =
      cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  if (handle == nullptr) return nullptr;
  // From here the object owns the handle, so each early return below also closes it. Refused
  // profiles are not remembered and are checked again next time.
  auto profile = std::make_shared<ColourProfile>(
      Key{}, handle, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  // The engine hands over the header's signatures as the file has them, also
  // values outside its enumerations: they are compared as numbers.
  const auto space = static_cast<cmsUInt32Number>(cmsGetColorSpace(handle));
  // The trial transform must be given pixels of the profile's own space, so the format is chosen
  // along with it.
  cmsUInt32Number probeFormat = 0;
  if (space == cmsSigRgbData) {
    profile->space_ = ProfileSpace::Rgb;
    probeFormat = TYPE_RGB_8;
  } else if (space == cmsSigGrayData) {
    profile->space_ = ProfileSpace::Grey;
    probeFormat = TYPE_GRAY_8;
  } else if (space == cmsSigCmykData) {
    profile->space_ = ProfileSpace::Cmyk;
    probeFormat = TYPE_CMYK_8;
  } else {
    return nullptr;
  }
  const auto profileClass = static_cast<cmsUInt32Number>(cmsGetDeviceClass(handle));
  if (profileClass != cmsSigInputClass && profileClass != cmsSigDisplayClass &&
      profileClass != cmsSigOutputClass && profileClass != cmsSigColorSpaceClass) {
    return nullptr;
  }
  // A profile whose tags the engine cannot join into a transform is as good
  // as none.
  cmsHPROFILE srgb = static_cast<cmsHPROFILE>(ColourProfile::srgb()->handle());
  cmsHTRANSFORM probe = cmsCreateTransform(handle, probeFormat, srgb, TYPE_RGB_8,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  if (probe == nullptr) return nullptr;
  cmsDeleteTransform(probe);
  // Only RGB profiles are compared with sRGB; grey and CMYK ones keep isSrgb_ false.
  profile->isSrgb_ = profile->space_ == ProfileSpace::Rgb && givesSrgbLevels(handle, srgb);
  profile->description_ = descriptionOf(handle);

  const std::lock_guard lock(mutex);
  // Drops the profile that was added first, however recently it was found again. Pictures still
  // holding it keep it alive.
  if (remembered.size() == kRememberedProfiles) remembered.erase(remembered.begin());
  remembered.push_back(profile);
  return profile;
}

// Gives an empty vector when the engine cannot build the curve or the profile.
std::vector<std::uint8_t> makeRgbProfile(const Primaries& primaries, const TransferCurve& curve,
                                         const std::string& description) {
  const cmsCIExyY white{primaries.white.x, primaries.white.y, 1.0};
  const cmsCIExyYTRIPLE rgb{{primaries.red.x, primaries.red.y, 1.0},
                            {primaries.green.x, primaries.green.y, 1.0},
                            {primaries.blue.x, primaries.blue.y, 1.0}};
  cmsToneCurve* tone = nullptr;
  switch (curve.kind) {
    case TransferCurve::Kind::Srgb:
      tone = srgbCurve();
      break;
    case TransferCurve::Kind::Bt709: {
      // Same form as srgbCurve: 0.081 is where the straight part ends, at a light of 0.081 / 4.5 =
      // 0.018.
      const cmsFloat64Number parameters[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
      tone = cmsBuildParametricToneCurve(nullptr, 4, parameters);
      break;
    }
    case TransferCurve::Kind::Gamma:
      tone = cmsBuildGamma(nullptr, curve.gamma);
      break;
  }
  if (tone == nullptr) return {};
  // One curve serves all three channels, so it is freed once.
  cmsToneCurve* curves[3] = {tone, tone, tone};
  cmsHPROFILE handle = cmsCreateRGBProfile(&white, &rgb, curves);
  cmsFreeToneCurve(tone);
  if (handle == nullptr) return {};
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", description.c_str());
  cmsWriteTag(handle, cmsSigProfileDescriptionTag, text);
  cmsMLUfree(text);
  std::vector<std::uint8_t> bytes = bytesOf(handle);
  cmsCloseProfile(handle);
  return bytes;
}

}  // namespace pixmend
