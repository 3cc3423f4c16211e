#pragma once

#include <string>

#include "core/bitmap.h"

namespace pixmend {

// Image types by file extension.
enum ImageType : int {
  kImageUnknown = 0,
  kImageBmp = 1,
  kImageJpeg = 2,
  kImagePng = 3,
  kImageMag = 4,
  kImageGif = 5,
};

// The type of a file by its extension: the extension (from the last "." of
// the file name, lower-cased) is looked up as a substring of
// ".bmp.jpg.jpe.jpeg.png.mag.gif", so ".JP" or ".b" match as well.
ImageType imageTypeOf(const std::string& path);

// Reads the file into the empty `result` with the reader of its type. An
// unknown type leaves `result` empty. A reader's failure propagates as its
// Error.
void readImage(const std::string& path, Bitmap& result);

}  // namespace pixmend
