#pragma once

#include <QImage>

#include "core/bitmap.h"

namespace pixmend {

// The bitmap as a QImage for painting, rows top-down, one copy of the pixels:
// indexed layouts keep their indices and take the palette as the colour
// table (indices past the palette show black); the others are shown opaque.
// OutOfMemoryError when Qt cannot allocate the image.
QImage toQImage(const Bitmap& bitmap);

// A Format24Bit bitmap with the image's pixels; pixels with alpha are laid
// over white (overWhite) and a colour table, if any, is not kept. Empty for
// a null image; OutOfMemoryError when Qt cannot convert it.
Bitmap fromQImage(const QImage& image);

}  // namespace pixmend
