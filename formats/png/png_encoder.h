#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

// Writes a bitmap as a PNG file: indexed layouts as palette images with their
// indices (entries' alpha in a tRNS chunk), the alpha layout as 8-bit RGBA
// (grey with alpha when every pixel is grey), every other layout as 8-bit RGB;
// a transparent bitmap gets a tRNS chunk for its transparent colour. The
// bitmap's ICC profile, EXIF and XMP are embedded as they are (iCCP, eXIf,
// iTXt); a profile a colour image cannot carry is not, its pixels are written
// in sRGB. An empty bitmap is refused.
void writePngFile(const Bitmap& bitmap, const std::string& path);

// The same PNG stream, in memory.
std::vector<std::uint8_t> pngFileData(const Bitmap& bitmap);

}  // namespace pixmend
