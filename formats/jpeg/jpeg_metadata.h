#pragma once

// The segments in which a JPEG file carries what is not pixels: the EXIF
// block and the XMP packet in APP1 segments, the colour profile in APP2
// segments (libjpeg's own ICC functions read and write those).

#include <cstdint>
#include <string>
#include <vector>

#include "core/image_metadata.h"
#include "formats/jpeg/libjpeg.h"

namespace pixmend {

// The largest XMP packet one APP1 segment holds, as the XMP standard gives it.
inline constexpr std::size_t kJpegLargestXmp = 65502;

// The EXIF block (TIFF bytes, without the "Exif\0\0" prefix) and the XMP
// packet of the first APP1 segments that hold them, among the markers libjpeg
// saved; empty when there is none. Extended XMP (a packet continued in further
// segments) is not joined: only the standard packet is kept.
struct JpegApp1Data {
  std::vector<std::uint8_t> exif;
  std::string xmp;
};
JpegApp1Data savedApp1Data(const jpeg_decompress_struct& info);

// The APP1 segments (their data, after the length field) that carry the EXIF
// block and the XMP packet of metadata, in that order. A block that does not
// fit one segment is left out, as readers look for it in one.
std::vector<std::vector<JOCTET>> app1Segments(const ImageMetadata& metadata);

}  // namespace pixmend
