#pragma once

#include <QColor>
#include <QImage>

#include "core/bitmap.h"
#include "core/colour.h"

namespace pixmend {

// The bitmap as a QImage for painting, rows top-down, one copy of the pixels:
// indexed layouts keep their indices and take the palette as the colour
// table with its entries' alpha (indices past the palette show black); the
// alpha layout is straight ARGB32; the others are shown opaque.
// OutOfMemoryError when Qt cannot allocate the image.
QImage toQImage(const Bitmap& bitmap);

// A bitmap with the image's pixels: Format32BitAlpha with straight alpha when
// the image has alpha that is not 255 everywhere, else Format24Bit; a colour
// table, if any, is not kept. Empty for a null image; OutOfMemoryError when
// Qt cannot convert it.
Bitmap fromQImage(const QImage& image);

// A colour of the program (red in the low byte) as Qt's, opaque.
QColor toQColor(ColourValue colour);

}  // namespace pixmend
