#pragma once

#include "core/bitmap.h"
#include "core/pixel_rect.h"

namespace pixmend {

inline constexpr const char* kEmptyCropMessage = "切り抜く範囲がありません";
inline constexpr const char* kCropOutsideMessage = "切り抜く範囲が画像からはみ出しています";

// The pixels of source inside rect, in source's own layout: palette, colour
// masks, transparency, alpha and metadata kept. An empty rect, or one not
// wholly inside the picture, is an Error naming the rectangle and the
// picture's size. A colour key that follows the bottom-left pixel is fixed
// to the colour it has in source, so the same colour stays transparent.
Bitmap croppedBitmap(const Bitmap& source, const PixelRect& rect);

// The largest rectangle of aspect aspectWidth:aspectHeight inside a
// width x height picture, centred (an odd pixel left over goes to the right
// or bottom). The whole picture for a picture or aspect with no area.
PixelRect centredAspectRect(int width, int height, int aspectWidth, int aspectHeight);

}  // namespace pixmend
