#pragma once

// What a HEIF picture carries besides its pixels, read through libheif.

#include <libheif/heif.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "colour/colour_profile.h"
#include "core/image_metadata.h"

namespace pixmend {

// The colour profile that an nclx colour description (ISO/IEC 23091-2 code
// points, as libheif decodes them) amounts to: its primaries (libheif gives
// their chromaticities) with its transfer curve. None for a description
// that is sRGB's, that leaves primaries or curve unspecified, or whose curve
// is not a plain power law (PQ, HLG, logarithmic, unknown codes): such
// pictures read as untagged, as they always have.
std::optional<std::vector<std::uint8_t>> profileOfColourDescription(
    const heif_color_profile_nclx& description);

// The picture's metadata: a raw ICC profile (rICC or prof) as it is, else a
// profile made from its nclx description; the first Exif item (its offset
// word skipped, the TIFF bytes kept) and the first XMP item. A profile that
// is not RGB or is damaged, a damaged Exif item, and anything libheif cannot
// give are left out without a word.
SharedMetadata heifMetadata(const heif_image_handle& handle);

}  // namespace pixmend
