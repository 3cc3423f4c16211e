#pragma once

#include <cstddef>
#include <limits>
#include <span>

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
// 15-, 16-bit and masked layouts become 24-bit first. Alpha is kept as it
// is: the alpha layout's fourth bytes and the palette entries' alpha. Runs
// on the shared thread pool.
void convertToProfile(Bitmap& bitmap, const SharedProfile& destination);

// convertToProfile to sRGB: what goes to a person or to a format that has
// no profile.
void convertToSrgb(Bitmap& bitmap);

// Whether a writer that stores colour pixels can embed this profile: one the
// colour engine opens, of RGB colours, of at most largestProfile bytes (what
// the format's profile container holds).
bool isEmbeddableRgbProfile(std::span<const std::uint8_t> profile,
                            std::size_t largestProfile = std::numeric_limits<std::size_t>::max());

// Readies a picture for such a writer: a profile it cannot embed (a grey or
// CMYK one would mislabel colour pixels; one too large, or that does not
// open) gives way to sRGB, with the pixels converted. A picture that has no
// profile, or one it can embed, is left as it is.
void keepOnlyEmbeddableProfile(
    Bitmap& picture, std::size_t largestProfile = std::numeric_limits<std::size_t>::max());

}  // namespace pixmend
