#pragma once

#include "core/bitmap.h"
#include "resample/filters.h"

// Plain implementations of the two engines, loop for loop as the algorithms
// are written down, for the fast engines to be compared against byte by byte.
namespace pixmend::test {

void referenceFilteredResample(Bitmap& source, Bitmap& destination, FilterFunction filter,
                               float support);

Bitmap referenceBilinearResize(const Bitmap& source, int width, int height);

}  // namespace pixmend::test
