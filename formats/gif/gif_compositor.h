#pragma once

#include "core/bitmap.h"
#include "formats/gif/gif_image.h"

namespace pixmend {

// The animation of a GIF read into image, which holds two or more frames
// with pixels: each frame drawn on the logical screen as a player shows it,
// and the first composited frame returned carrying the whole animation.
//
// The screen starts transparent. A frame's transparent index leaves what is
// under it; after its delay the frame's disposal method acts on its
// rectangle: 0 and 1 keep it, 2 clears it to transparent (players show the
// page under a cleared screen, not the background colour), 3 puts back what
// was there before the frame. Other values keep, as 1.
//
// Delays are hundredths of a second, given in ms. The NETSCAPE2.0 loop
// count n means the animation repeats n more times after it first plays, as
// browsers play it: absent plays once (loopCount 1), 0 plays for ever
// (loopCount 0), n plays n + 1 times.
//
// The frames are 24-bit, or 32-bit with alpha when any composited frame has
// a transparent pixel. (One shared 8-bit palette would hold only when every
// frame used the global table without transparency; the frames are kept in
// one true-colour layout instead so that editing them needs no palette.)
Bitmap compositeGifAnimation(const TGIFImage& image);

// The frames of image that have pixels of their own.
int gifImageFrameCount(const TGIFImage& image);

}  // namespace pixmend
