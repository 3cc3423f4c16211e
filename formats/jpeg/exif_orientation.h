#pragma once

#include <cstdint>
#include <span>

#include "core/orientation.h"

namespace pixmend {

// The Orientation tag of the first image directory of an EXIF block, as a
// JPEG file's APP1 segment holds it ("Exif\0\0" and a TIFF structure), read
// with libexif. A block that is damaged, or has no valid tag, gives Upright:
// a picture is never refused for its EXIF data.
Orientation exifOrientation(std::span<const std::uint8_t> app1);

}  // namespace pixmend
