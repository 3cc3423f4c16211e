#pragma once

#include "core/animation.h"
#include "formats/gif/gif_image.h"

namespace pixmend {

// Replaces image's content by animation's frames, made small for writing:
//  - each frame goes to a palette of its own, in a local colour table: its
//    own colours when it has no more than 256 (transparency counting as
//    one), else the 216-colour cube of the still writer;
//  - the first frame covers the screen; each later one only the rectangle
//    where it differs from what shows before it, drawn over it (disposal 1);
//    where a frame turns shown pixels transparent, the frame before it is
//    cleared after its delay (disposal 2), its rectangle grown to take them;
//  - inside a rectangle, pixels that stay as they were become the
//    transparent index when that makes the frame's code stream shorter;
//  - delays in hundredths of a second, rounded; a loopCount of 1 writes no
//    loop extension, any other n writes NETSCAPE2.0 with n - 1 repeats (0,
//    for ever, as 0).
// Alpha below 128 counts as transparent, as for a still.
void importGifAnimation(const Animation& animation, TGIFImage& image);

}  // namespace pixmend
