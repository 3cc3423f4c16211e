#pragma once

#include "core/bitmap.h"
#include "resample/filters.h"

namespace pixmend {

inline constexpr const char* kSourceTooSmallMessage = "Source bitmap too small";
inline constexpr const char* kDestinationTooSmallMessage = "Destination bitmap too small";

// Resizes source to the size of destination with a separable filter: every
// row into an intermediate image, then every column of it into destination.
// Both bitmaps become Format24Bit (the source in place); every destination
// pixel is overwritten, and destination takes the source's metadata. The
// weights are not normalised. A source whose layout carries alpha (see
// carriesAlpha) makes both Format32BitAlpha instead: colour is filtered
// premultiplied by alpha and comes out straight, and alpha is filtered as
// a grey level would be. An empty source or destination is refused
// before anything changes.
void filteredResample(Bitmap& source, Bitmap& destination, FilterFunction filter, float support);

}  // namespace pixmend
