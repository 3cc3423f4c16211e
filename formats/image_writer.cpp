#include "formats/image_writer.h"

#include "core/error.h"
#include "formats/jpeg_writer.h"

namespace pixmend {

bool canWriteImageType(ImageType type) { return type == kImageBmp || type == kImageJpeg; }

void writeImage(const Bitmap& bitmap, const std::string& path, ImageType type,
                const WriteOptions& options) {
  switch (type) {
    case kImageBmp:
      bitmap.writeBmpFile(path);
      return;
    case kImageJpeg:
      writeJpegFile(bitmap, path, options.jpegQuality, options.progressiveEncoding);
      return;
    default:
      throw Error("この形式では保存できません");
  }
}

}  // namespace pixmend
