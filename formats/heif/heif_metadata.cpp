#include "formats/heif/heif_metadata.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "metadata/exif_block.h"

namespace pixmend {

namespace {

// Far beyond a real profile or metadata item; a larger one is not read.
constexpr std::size_t kLargestBlock = std::size_t{16} << 20;

struct NclxDeleter {
  void operator()(heif_color_profile_nclx* description) const {
    heif_nclx_color_profile_free(description);
  }
};

// The primaries an nclx description may name, by their code point. ST 428-1
// (XYZ itself) is not among them: its blue lies at y = 0, which no RGB
// profile can have.
struct NamedPrimaries {
  heif_color_primaries code;
  const char* name;
};
constexpr NamedPrimaries kPrimaries[] = {
    {heif_color_primaries_ITU_R_BT_709_5, "BT.709"},
    {heif_color_primaries_ITU_R_BT_470_6_System_M, "BT.470 System M"},
    {heif_color_primaries_ITU_R_BT_470_6_System_B_G, "BT.470 System B, G"},
    {heif_color_primaries_ITU_R_BT_601_6, "BT.601"},
    {heif_color_primaries_SMPTE_240M, "SMPTE 240M"},
    {heif_color_primaries_generic_film, "Generic film"},
    {heif_color_primaries_ITU_R_BT_2020_2_and_2100_0, "BT.2020"},
    {heif_color_primaries_SMPTE_RP_431_2, "DCI-P3"},
    {heif_color_primaries_SMPTE_EG_432_1, "Display P3"},
    {heif_color_primaries_EBU_Tech_3213_E, "EBU Tech 3213-E"},
};

// The transfer curves that a profile's tone curve can hold.
struct NamedCurve {
  heif_transfer_characteristics code;
  TransferCurve curve;
  const char* name;
};
constexpr TransferCurve kSrgbCurve{TransferCurve::Kind::Srgb};
constexpr TransferCurve kBt709Curve{TransferCurve::Kind::Bt709};
constexpr TransferCurve kLinear{TransferCurve::Kind::Gamma, 1.0};
constexpr TransferCurve kGamma22{TransferCurve::Kind::Gamma, 2.2};
constexpr TransferCurve kGamma28{TransferCurve::Kind::Gamma, 2.8};
constexpr NamedCurve kCurves[] = {
    {heif_transfer_characteristic_IEC_61966_2_1, kSrgbCurve, "sRGB curve"},
    {heif_transfer_characteristic_ITU_R_BT_709_5, kBt709Curve, "BT.709 curve"},
    {heif_transfer_characteristic_ITU_R_BT_601_6, kBt709Curve, "BT.709 curve"},
    {heif_transfer_characteristic_ITU_R_BT_2020_2_10bit, kBt709Curve, "BT.709 curve"},
    {heif_transfer_characteristic_ITU_R_BT_2020_2_12bit, kBt709Curve, "BT.709 curve"},
    {heif_transfer_characteristic_linear, kLinear, "linear"},
    {heif_transfer_characteristic_ITU_R_BT_470_6_System_M, kGamma22, "gamma 2.2"},
    {heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G, kGamma28, "gamma 2.8"},
};

// A chromaticity inside the diagram's triangle, away from its y = 0 edge.
bool plausible(const Chromaticity& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && point.x >= 0 && point.y > 0.001 &&
         point.x + point.y <= 1;
}

std::vector<std::uint8_t> iccProfileOf(const heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type != heif_color_profile_type_rICC && type != heif_color_profile_type_prof) return {};
  const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
  if (size == 0 || size > kLargestBlock) return {};
  std::vector<std::uint8_t> bytes(size);
  if (heif_image_handle_get_raw_color_profile(handle, bytes.data()).code != heif_error_Ok)
    return {};
  const SharedProfile profile = ColourProfile::fromIcc(bytes);
  if (profile == nullptr || profile->space() != ProfileSpace::Rgb) return {};
  return bytes;
}

std::vector<std::uint8_t> profileOf(const heif_image_handle* handle) {
  std::vector<std::uint8_t> icc = iccProfileOf(handle);
  if (!icc.empty()) return icc;
  // Without a usable ICC profile, the nclx description says what the
  // colours are.
  heif_color_profile_nclx* raw = nullptr;
  if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok) return {};
  const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> description(raw);
  if (description == nullptr) return {};
  return profileOfColourDescription(*description).value_or(std::vector<std::uint8_t>{});
}

// The bytes of the first metadata item of a type (and content type, when
// given); empty when there is none or it cannot be read.
std::vector<std::uint8_t> itemOf(const heif_image_handle* handle, const char* type,
                                 const char* contentType) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
  if (count <= 0) return {};
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  const int listed =
      heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
  for (int i = 0; i < listed && i < count; ++i) {
    const heif_item_id id = ids[static_cast<std::size_t>(i)];
    if (contentType != nullptr) {
      const char* itsType = heif_image_handle_get_metadata_content_type(handle, id);
      if (itsType == nullptr || std::strcmp(itsType, contentType) != 0) continue;
    }
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size == 0 || size > kLargestBlock) return {};
    std::vector<std::uint8_t> bytes(size);
    if (heif_image_handle_get_metadata(handle, id, bytes.data()).code != heif_error_Ok) return {};
    return bytes;
  }
  return {};
}

// The Exif item starts with a big-endian word: how many bytes after it the
// TIFF structure starts (0, or 6 past a JPEG-style "Exif\0\0").
std::vector<std::uint8_t> exifOf(const heif_image_handle* handle) {
  const std::vector<std::uint8_t> item = itemOf(handle, "Exif", nullptr);
  if (item.size() < 4) return {};
  const std::uint64_t offset = std::uint64_t{item[0]} << 24 | std::uint64_t{item[1]} << 16 |
                               std::uint64_t{item[2]} << 8 | item[3];
  if (offset >= item.size() - 4) return {};
  std::vector<std::uint8_t> tiff(item.begin() + 4 + static_cast<std::ptrdiff_t>(offset),
                                 item.end());
  if (!ExifBlock::open(tiff)) return {};
  return tiff;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> profileOfColourDescription(
    const heif_color_profile_nclx& description) {
  const NamedPrimaries* primaries = nullptr;
  for (const NamedPrimaries& known : kPrimaries)
    if (known.code == description.color_primaries) primaries = &known;
  const NamedCurve* curve = nullptr;
  for (const NamedCurve& known : kCurves)
    if (known.code == description.transfer_characteristics) curve = &known;
  if (primaries == nullptr || curve == nullptr) return std::nullopt;
  const Primaries points{{description.color_primary_red_x, description.color_primary_red_y},
                         {description.color_primary_green_x, description.color_primary_green_y},
                         {description.color_primary_blue_x, description.color_primary_blue_y},
                         {description.color_primary_white_x, description.color_primary_white_y}};
  for (const Chromaticity& point : {points.red, points.green, points.blue, points.white})
    if (!plausible(point)) return std::nullopt;
  std::vector<std::uint8_t> bytes =
      makeRgbProfile(points, curve->curve, std::string(primaries->name) + ", " + curve->name);
  const SharedProfile profile = ColourProfile::fromIcc(bytes);
  // sRGB's own description is what an untagged picture means already.
  if (profile == nullptr || profile->isSrgb()) return std::nullopt;
  return bytes;
}

SharedMetadata heifMetadata(const heif_image_handle& handle) {
  ImageMetadata metadata;
  metadata.iccProfile = profileOf(&handle);
  metadata.exif = exifOf(&handle);
  const std::vector<std::uint8_t> xmp = itemOf(&handle, "mime", "application/rdf+xml");
  metadata.xmp.assign(xmp.begin(), xmp.end());
  return shareMetadata(std::move(metadata));
}

}  // namespace pixmend
