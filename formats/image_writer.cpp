#include "formats/image_writer.h"

#include "core/error.h"
#include "formats/gif/gif_image.h"

namespace pixmend {

bool canWriteImageType(ImageType type) { return type == kImageBmp || type == kImageGif; }

void writeImage(const Bitmap& bitmap, const std::string& path, ImageType type) {
  switch (type) {
    case kImageBmp:
      bitmap.writeBmpFile(path);
      return;
    case kImageGif: {
      TGIFImage image;
      image.importBitmap(bitmap);
      image.writeFile(path);
      return;
    }
    default:
      throw Error("この形式では保存できません");
  }
}

}  // namespace pixmend
