#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/image_metadata.h"

namespace pixmend {

// Which of a photo's EXIF and XMP data a save keeps. The colour profile is
// kept whatever the choice: the pixel values mean nothing without it.
enum class KeptMetadata : int {
  All = 0,
  AllButLocation = 1,  // EXIF's GPS data and XMP's location fields go
  None = 2,            // no EXIF, no XMP
};

// The metadata a save writes with a picture of width x height: the profile
// as it is, and EXIF and XMP edited for the upright picture of that size
// (exifToWrite, xmpToWrite). nullptr when nothing is left; metadata itself
// when nothing changed.
SharedMetadata metadataToWrite(const SharedMetadata& metadata, int width, int height,
                               KeptMetadata kept);

// The EXIF block (TIFF bytes) a save writes: Orientation 1 where it is
// given, PixelXDimension and PixelYDimension of the EXIF IFD set to the
// written size (added when the block has an EXIF IFD without them), and the
// thumbnail of IFD1 gone, which would show the picture as it was. Without
// location, the GPS IFD goes too. Empty for KeptMetadata::None and for a
// block that cannot be read, or that holds nothing once edited.
std::vector<std::uint8_t> exifToWrite(std::span<const std::uint8_t> tiff, int width, int height,
                                      KeptMetadata kept);

// The XMP packet a save writes: tiff:Orientation 1, exif:PixelXDimension and
// exif:PixelYDimension the written size, each where it is given, and no
// xmp:Thumbnails. Without location, every exif:GPS property goes too, and
// the names of places: photoshop:City, State and Country,
// Iptc4xmpCore:Location and CountryCode, Iptc4xmpExt:LocationCreated and
// LocationShown. The text as it was when nothing changes; empty for
// KeptMetadata::None and for a packet that cannot be read, or that holds
// nothing once edited.
std::string xmpToWrite(std::string_view packet, int width, int height, KeptMetadata kept);

}  // namespace pixmend
