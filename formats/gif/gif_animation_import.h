#pragma once

#include "core/animation.h"
#include "formats/gif/gif_image.h"

namespace pixmend {

// Replaces image's content by animation's frames, made small for writing:
//  - the colours: when all frames together have no more than 256
//    (transparency counting as one), they are kept exactly in the global
//    table. Else, when each frame has no more than 256, each keeps them
//    exactly in a local table of its own, unless those tables would take
//    more bytes than the frames' code streams (tiny frames). Else every
//    frame is taken to one palette of 255 colours chosen for all of them
//    (HistogramPalette), in the global table;
//  - a frame may still carry its colours in a local table when that, with
//    its shorter codes, takes fewer bytes than the global table's codes;
//  - the first frame covers the screen; each later one only the rectangle
//    where it differs from what shows before it, drawn over it (disposal 1);
//    where a frame turns shown pixels transparent, the frame before it is
//    cleared after its delay (disposal 2), its rectangle grown to take them;
//  - inside a rectangle, pixels that stay as they were become the
//    transparent index when that makes the frame shorter;
//  - delays in hundredths of a second, rounded; a loopCount of 1 writes no
//    loop extension, any other n writes NETSCAPE2.0 with n - 1 repeats (0,
//    for ever, as 0).
// Alpha below 128 counts as transparent, as for a still.
void importGifAnimation(const Animation& animation, TGIFImage& image);

}  // namespace pixmend
