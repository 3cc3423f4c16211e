#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/image_metadata.h"
#include "formats/png/png_object.h"

namespace pixmend {

// What a read PNG image carries besides its pixels: the profile of its iCCP
// chunk, the EXIF block of its eXIf chunk and the XMP packet of its iTXt
// chunk with the keyword "XML:com.adobe.xmp", each the first usable one. An
// sRGB chunk gives no profile, as untagged pixels are sRGB.
ImageMetadata metadataOf(const TPNGObject& png);

// Appends the chunks that embed the metadata, in this order: iCCP (named
// after the profile's description), eXIf, iTXt "XML:com.adobe.xmp"
// (uncompressed). An empty field writes nothing. The profile must be
// one a colour PNG (colour type 2 or 3, all the writer makes) can embed
// (isEmbeddableRgbProfile).
void appendMetadataChunks(TPNGObject& png, const ImageMetadata& metadata);

// The iCCP profile name for a description: its printable Latin-1
// characters, other characters taken as spaces, spaces single and at
// neither end, at most 79 characters; "ICC profile" when none is left.
std::string profileNameFor(std::string_view description);

}  // namespace pixmend
