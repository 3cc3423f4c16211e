#pragma once

#include "colour/colour_profile.h"
#include "core/bitmap.h"

namespace pixmend {

// The profile a picture's pixels are in, or nullptr when they show as they
// are on an sRGB screen (no profile, an sRGB one, one that cannot be used).
SharedProfile profileToTransform(const Bitmap& bitmap);

// Converts the pixels to the destination profile in place; the picture's
// metadata keeps its EXIF and XMP and takes destination's bytes as its
// profile, or none when destination is sRGB. A picture that needs no
// transform (profileToTransform gives nullptr) only has its profile dropped
// when destination is sRGB. An indexed picture has its palette converted;
// 15-, 16-bit and masked layouts become 24-bit first. Runs on the shared
// thread pool.
void convertToProfile(Bitmap& bitmap, const SharedProfile& destination);

// convertToProfile to sRGB: what goes to a person or to a format that has
// no profile.
void convertToSrgb(Bitmap& bitmap);

}  // namespace pixmend
