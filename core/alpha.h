#pragma once

#include "core/bitmap.h"
#include "core/colour.h"

namespace pixmend {

// Whether every pixel of bitmap is opaque: always for layouts without alpha;
// for the alpha layout every alpha byte is 255; for an indexed bitmap every
// entry a pixel uses has alpha 255.
bool isFullyOpaque(const Bitmap& bitmap);

// A reader's last step: a picture decoded into the alpha layout whose alpha is
// 255 everywhere becomes Format24Bit with the same colours, so that an opaque
// file costs what it always did. Any other bitmap is left as it is.
void dropOpaqueAlpha(Bitmap& bitmap);

// Lays the pixels of bitmap over the background colour so that none is left
// transparent: the alpha layout becomes Format24Bit; an indexed bitmap keeps
// its layout and indices, its palette entries laid over the background with
// alpha 255. Layouts without alpha are left as they are.
void flattenOver(Bitmap& bitmap, ColourValue background);

}  // namespace pixmend
