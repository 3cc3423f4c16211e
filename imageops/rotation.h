#pragma once

#include "core/bitmap.h"
#include "core/canvas.h"
#include "core/colour.h"

namespace pixmend {

// Draws source turned about its centre by `angle` degrees (positive turns
// clockwise on the screen) onto canvas with the turned image's top-left
// corner at (left, top). Each pixel takes the nearest source sample; the
// corners no source pixel covers take `fill` (bits 0-23 are used). At +90
// and -90 degrees this is an exact quarter turn with no fill.
void drawRotated(Canvas& canvas, int left, int top, int angle, const Bitmap& source,
                 ColourValue fill);

// The turned source by itself, Format32Bit, sized as the turn demands. Like
// every picture made from another here, it carries the source's metadata.
Bitmap rotatedBitmap(const Bitmap& source, int angle, ColourValue fill);

namespace detail {
// The per-pixel sampling at every angle, without the quarter-turn shortcut;
// the reference the shortcut is tested against.
Bitmap rotatedBitmapSampled(const Bitmap& source, int angle, ColourValue fill);
// The turn command as drawRotated onto a blank canvas, then set to 24 bits;
// the reference of turnImage's direct 24-bit quarter turn.
Bitmap turnImageByCanvas(const Bitmap& display, int angle, ColourValue fill);
}  // namespace detail

// The pixel work of the turn commands: the display image turned by angle
// (+90 right, -90 left) as a new Format24Bit bitmap, the document's new
// original. A picture with alpha keeps its layout at quarter turns.
Bitmap turnImage(const Bitmap& display, int angle, ColourValue fill);

}  // namespace pixmend
