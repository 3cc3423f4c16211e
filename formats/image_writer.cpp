#include "formats/image_writer.h"

#include "core/error.h"

namespace pixmend {

bool canWriteImageType(ImageType type) { return type == kImageBmp; }

void writeImage(const Bitmap& bitmap, const std::string& path, ImageType type) {
  switch (type) {
    case kImageBmp:
      bitmap.writeBmpFile(path);
      return;
    default:
      throw Error("この形式では保存できません");
  }
}

}  // namespace pixmend
