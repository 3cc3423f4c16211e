#pragma once

#include "core/bitmap.h"

namespace pixmend {

class PlatformServices;

// The MIME type of the PNG data the clipboard carries beside the image.
inline constexpr const char* kPngMediaType = "image/png";

// Puts picture on the clipboard in sRGB with its alpha: as the platform's
// image and as PNG data, which keeps alpha for every program that reads it.
void copyToClipboard(PlatformServices& services, const Bitmap& picture);

// The clipboard's picture, alpha kept: its PNG data, read by the program's
// own reader, when that reads and carries alpha; else its image
// (fromQImage). Empty when it holds no image.
Bitmap pictureFromClipboard(PlatformServices& services);

}  // namespace pixmend
