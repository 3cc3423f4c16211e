#pragma once

#include "core/bitmap.h"

namespace pixmend {

inline constexpr const char* kAssertionFailedMessage = "Assertion failed";
inline constexpr const char* kDivisionByZeroMessage = "Floating point division by zero";

// A new Format24Bit bitmap of width x height whose every pixel is the exact
// average, over the rectangle it covers, of the surface that is bilinear
// between the source's pixel centres (edge pixels repeated outward). Serves
// reduction and enlargement alike; the source is not changed. The result
// carries the source's metadata: its pixels are in the same colour space.
// A source whose layout carries alpha (see carriesAlpha) gives a
// Format32BitAlpha result: the average is taken of colour premultiplied by
// alpha and comes out straight, and alpha is averaged as a grey level is.
Bitmap bilinearResize(const Bitmap& source, int width, int height);

}  // namespace pixmend
