#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pixmend {

// What a file carries besides its pixels and what a save writes back: the
// colour profile the pixel values are in, and the photo's EXIF and XMP data.
// Every field is kept as the file stored it; an empty field is absent.
struct ImageMetadata {
  // An ICC profile. Absent, the pixels are sRGB.
  std::vector<std::uint8_t> iccProfile;
  // The EXIF block as a TIFF structure: from its byte-order mark ("II*\0" or
  // "MM\0*") on, without JPEG's "Exif\0\0" prefix or HEIF's offset word.
  std::vector<std::uint8_t> exif;
  // The XMP packet, XML text.
  std::string xmp;

  bool empty() const { return iccProfile.empty() && exif.empty() && xmp.empty(); }
  friend bool operator==(const ImageMetadata&, const ImageMetadata&) = default;
};

// Metadata is never changed in place: a change makes a new block, so every
// picture sharing one (the history of a document, its display) stays as it
// was. nullptr means none.
using SharedMetadata = std::shared_ptr<const ImageMetadata>;

// A shared block of metadata, or nullptr when it is empty.
inline SharedMetadata shareMetadata(ImageMetadata metadata) {
  if (metadata.empty()) return nullptr;
  return std::make_shared<const ImageMetadata>(std::move(metadata));
}

}  // namespace pixmend
