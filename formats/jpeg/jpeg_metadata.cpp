/*
 * Moves EXIF and XMP between a JPEG's APP1 segments and plain blocks of bytes. Both directions
 * share two prefixes: reading recognises a segment by its prefix and strips it, writing puts it
 * back in front. Reading sees only markers libjpeg was told to save before it read the header.
 */
#include "formats/jpeg/jpeg_metadata.h"

#include <cstring>
#include <span>

namespace pixmend {

namespace {

constexpr std::uint8_t kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
// The namespace of the standard XMP packet, with its closing 0.
constexpr char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/";
constexpr std::size_t kXmpPrefixBytes = sizeof kXmpPrefix;
// A segment's length field counts itself.
constexpr std::size_t kLargestSegmentData = 65535 - 2;

// The size is checked first, so memcmp never reads past a short segment.
bool startsWith(std::span<const std::uint8_t> data, const void* prefix, std::size_t size) {
  return data.size() >= size && std::memcmp(data.data(), prefix, size) == 0;
}

std::vector<JOCTET> segment(std::span<const std::uint8_t> prefix,
                            std::span<const std::uint8_t> body) {
  std::vector<JOCTET> data(prefix.begin(), prefix.end());
  data.insert(data.end(), body.begin(), body.end());
  return data;
}

}  // namespace

JpegApp1Data savedApp1Data(const jpeg_decompress_struct& info) {
  JpegApp1Data found;
  bool haveExif = false;
  bool haveXmp = false;
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    const std::span<const std::uint8_t> data(marker->data, marker->data_length);
    // The flag, not found.exif being empty, marks the first match: a segment with nothing after
    // its prefix still counts, and later ones are ignored.
    if (!haveExif && startsWith(data, kExifPrefix, sizeof kExifPrefix)) {
      haveExif = true;
      // A copy, since the marker's bytes belong to the decompressor.
      found.exif.assign(data.begin() + sizeof kExifPrefix, data.end());
    } else if (!haveXmp && startsWith(data, kXmpPrefix, kXmpPrefixBytes)) {
      haveXmp = true;
      found.xmp.assign(data.begin() + kXmpPrefixBytes, data.end());
    }
  }
  return found;
}

std::vector<std::vector<JOCTET>> app1Segments(const ImageMetadata& metadata) {
  std::vector<std::vector<JOCTET>> segments;
  // At most 65533 - 6 = 65527 bytes fit; a larger block is dropped without an error.
  if (!metadata.exif.empty() && metadata.exif.size() <= kLargestSegmentData - sizeof kExifPrefix)
    segments.push_back(segment(kExifPrefix, metadata.exif));
  // The largest packet and its 29-byte prefix make 65531 bytes, within the 65533 a segment holds.
  if (!metadata.xmp.empty() && metadata.xmp.size() <= kJpegLargestXmp) {
    const auto* prefix = reinterpret_cast<const std::uint8_t*>(kXmpPrefix);
    const auto* packet = reinterpret_cast<const std::uint8_t*>(metadata.xmp.data());
    segments.push_back(segment({prefix, kXmpPrefixBytes}, {packet, metadata.xmp.size()}));
  }
  return segments;
}

}  // namespace pixmend
