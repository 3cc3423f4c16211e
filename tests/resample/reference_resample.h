#pragma once

#include <vector>

#include "core/bitmap.h"
#include "resample/filters.h"

// Plain implementations of the two engines, loop for loop as the algorithms
// are written down, for the fast engines to be compared against byte by byte.
namespace pixmend::test {

struct RefTap {
  int index;
  float weight;
};

// The taps of every destination pixel of one axis, as referenceFilteredResample
// uses them.
std::vector<std::vector<RefTap>> tapLists(int sourceExtent, int destinationExtent,
                                          FilterFunction filter, float support);

void referenceFilteredResample(Bitmap& source, Bitmap& destination, FilterFunction filter,
                               float support);

Bitmap referenceBilinearResize(const Bitmap& source, int width, int height);

// A Format32BitAlpha copy of a Format32BitAlpha bitmap with every colour
// level c made round(c * alpha / 255), and the way back in place:
// round(p * opaque / alpha), halves up, at most 255, and 0 where alpha is 0,
// where opaque is the blue level of the same pixel of opaqueLevels (the
// engine's resize of a picture white all over).
Bitmap referencePremultiplied(const Bitmap& straight);
void referenceUnpremultiply(Bitmap& premultiplied, const Bitmap& opaqueLevels);

// A Format24Bit bitmap white all over.
Bitmap whiteBitmap(int width, int height);

}  // namespace pixmend::test
