#include "formats/image_writer.h"

#include "core/error.h"
#include "formats/png/png_encoder.h"

namespace pixmend {

bool canWriteImageType(ImageType type) { return type == kImageBmp || type == kImagePng; }

void writeImage(const Bitmap& bitmap, const std::string& path, ImageType type) {
  switch (type) {
    case kImageBmp:
      bitmap.writeBmpFile(path);
      return;
    case kImagePng:
      writePngFile(bitmap, path);
      return;
    default:
      throw Error("この形式では保存できません");
  }
}

}  // namespace pixmend
