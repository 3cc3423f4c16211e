#include "formats/load_dispatch.h"

#include <string_view>

#include "formats/jpeg/jpeg_reader.h"
#include "formats/gif/gif_image.h"
#include "formats/mag/mag_image.h"
#include "formats/png/png_decoder.h"
#include "formats/bmp/bmp_reader.h"

namespace pixmend {

ImageType imageTypeOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return kImageUnknown;
  std::string extension(name.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  constexpr std::string_view kTable = ".bmp.jpg.jpe.jpeg.png.mag.gif";
  const auto at = kTable.find(extension);
  if (at == std::string_view::npos) return kImageUnknown;
  switch (at + 1) {  // 1-based positions
    case 1: return kImageBmp;
    case 5: case 9: case 13: return kImageJpeg;
    case 18: return kImagePng;
    case 22: return kImageMag;
    case 26: return kImageGif;
    default: return kImageUnknown;
  }
}

void readImage(const std::string& path, Bitmap& result) {
  switch (imageTypeOf(path)) {
    case kImageBmp:
      result = readBmpFile(path);
      return;
    case kImagePng:
      result.copyFrom(readPngFile(path));
      return;
    case kImageMag: {
      TMAGImage image;
      image.readFile(path);
      result.copyFrom(image.toBitmap());
      return;
    }
    case kImageGif: {
      TGIFImage image;
      image.readFile(path);
      result.copyFrom(image.toBitmap());
      return;
    }
    case kImageJpeg:
      result.copyFrom(readJpegFile(path));
      return;
    case kImageUnknown:
      return;
  }
}

}  // namespace pixmend
