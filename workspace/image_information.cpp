/*
 * Turns a picture and its path into labelled rows of text, with a map address when the photo has a
 * location. informationOf gathers everything in display order: file facts come from the disk,
 * dimensions, layout and colour profile from the bitmap, and the photo's fields from its EXIF
 * block by way of photoDetailsOf and photoDetailRows. A file size that cannot be had, or an empty
 * photo field, leaves out its row rather than failing the whole. Nothing is kept between calls.
 */
#include "workspace/image_information.h"

#include <filesystem>
#include <system_error>

#include "colour/colour_profile.h"
#include "core/pixel_format.h"

namespace pixmend {
namespace {

// "2,512,345"
std::string groupedDigits(std::uintmax_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so a comma already put in never shifts the places still to come: 2512345
  // becomes 2512,345 at index 4, then 2,512,345 at index 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// "2.39 MB (2,512,345 バイト)": three figures in the largest unit that
// keeps the number below 1000, cut rather than rounded so that the unit
// never shows 1000 or more.
std::string fileSizeText(std::uintmax_t bytes) {
  const std::string exact = groupedDigits(bytes) + " バイト";
  if (bytes < 1000) return exact;
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // The limit is 1000 although each step divides by 1024, so 1,024,000 bytes reach 1000 KB and
  // move on to 0.97 MB. The second test stops at the last unit.
  while (value >= 1000 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  const int places = value < 10 ? 2 : value < 100 ? 1 : 0;
  const std::uintmax_t scale = places == 2 ? 100 : places == 1 ? 10 : 1;
  // The cast cuts: 2,512,345 bytes arrive as 2.395... MB, become 239, and split into 2 and 39.
  const auto figures = static_cast<std::uintmax_t>(value * static_cast<double>(scale));
  std::string text = std::to_string(figures / scale);
  if (places > 0) {
    // Figures of 205 leave 5, which becomes 105 with the scale added, and dropping the leading 1
    // gives 05.
    const std::string fraction = std::to_string(figures % scale + scale);  // leading zeros kept
    text += "." + fraction.substr(1);
  }
  return text + " " + kUnits[unit] + " (" + exact + ")";
}

std::string profileText(const Bitmap& picture) {
  const std::optional<std::string> name = profileNameOf(picture);
  if (!name) return "sRGB (プロファイルの埋め込みなし)";
  if (name->empty()) return "名前のないプロファイル";
  return *name;
}

}  // namespace

std::vector<InformationRow> photoDetailRows(const PhotoDetails& details) {
  // The value members refer to the strings in details, so only a field that gets a row is copied.
  const struct {
    const char* key;
    const char* label;
    const std::string& value;
  } fields[] = {
      {"date-taken", "撮影日時", details.dateTaken},
      {"make", "メーカー", details.make},
      {"model", "機種", details.model},
      {"lens", "レンズ", details.lens},
      {"exposure-time", "露出時間", details.exposureTime},
      {"aperture", "絞り値", details.aperture},
      {"iso", "ISO 感度", details.iso},
      {"focal-length", "焦点距離", details.focalLength},
  };
  std::vector<InformationRow> rows;
  for (const auto& field : fields) {
    if (!field.value.empty()) rows.push_back({field.key, field.label, field.value});
  }
  if (details.location) {
    rows.push_back({"location", "位置情報",
                    degreesText(details.location->latitude) + ", " +
                        degreesText(details.location->longitude)});
  }
  return rows;
}

PhotoDetails photoDetailsOf(const Bitmap& picture) {
  if (picture.metadata() == nullptr) return {};
  return readPhotoDetails(picture.metadata()->exif);
}

ImageInformation informationOf(const std::string& path, const Bitmap& picture) {
  ImageInformation information;
  std::vector<InformationRow>& rows = information.rows;
  if (!path.empty()) {
    rows.push_back(
        {"path", "ファイル", std::filesystem::absolute(path).lexically_normal().string()});
    // fileSizeOf does not throw for a missing file, so one deleted since it was opened only loses
    // this row.
    if (const auto size = fileSizeOf(path)) {
      rows.push_back({"file-size", "ファイルサイズ", fileSizeText(*size)});
    }
  }
  rows.push_back({"dimensions", "画像サイズ",
                  std::to_string(picture.width()) + " x " + std::to_string(picture.height()) +
                      " ピクセル " + std::string(layoutLabel(picture.pixelFormat()))});
  rows.push_back({"colour-profile", "カラープロファイル", profileText(picture)});
  const PhotoDetails details = photoDetailsOf(picture);
  const std::vector<InformationRow> photo = photoDetailRows(details);
  rows.insert(rows.end(), photo.begin(), photo.end());
  information.location = details.location;
  if (details.location) information.mapAddress = mapAddressOf(*details.location);
  return information;
}

std::optional<std::uintmax_t> fileSizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

std::optional<std::string> profileNameOf(const Bitmap& picture) {
  const std::vector<std::uint8_t>& bytes = picture.iccProfile();
  if (bytes.empty()) return std::nullopt;
  const SharedProfile profile = ColourProfile::fromIcc(bytes);
  // Bytes that yield no profile count as none, which leaves the empty string to mean a usable
  // profile without a readable name.
  if (profile == nullptr) return std::nullopt;
  return readableText(profile->description());
}

std::string mapAddressOf(const GeoLocation& location) {
  // Marker and view centre use the same texts, so both fall on the same point.
  const std::string latitude = degreesText(location.latitude);
  const std::string longitude = degreesText(location.longitude);
  // OpenStreetMap: a marker at the place, the view at street level around it.
  return "https://www.openstreetmap.org/?mlat=" + latitude + "&mlon=" + longitude + "#map=16/" +
         latitude + "/" + longitude;
}

}  // namespace pixmend
