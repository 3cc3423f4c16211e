#include "formats/image_writer.h"

#include "core/error.h"
#include "core/file_io.h"
#include "formats/gif/gif_image.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/png/png_encoder.h"
#include "formats/bmp/bmp_writer.h"

namespace pixmend {

bool canWriteImageType(ImageType type) {
  return type == kImageBmp || type == kImagePng || type == kImageJpeg || type == kImageGif;
}

void writeImage(const Bitmap& bitmap, const std::string& path, ImageType type,
                const WriteOptions& options) {
  switch (type) {
    case kImageBmp:
      writeBmpFile(bitmap, path);
      return;
    case kImagePng:
      writePngFile(bitmap, path);
      return;
    case kImageJpeg:
      writeJpegFile(bitmap, path, options.jpegQuality, options.progressiveEncoding);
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

void writeImageFile(const Bitmap& bitmap, const std::string& path, ImageType type,
                    const WriteOptions& options) {
  writeFileAtomically(path, [&](const std::string& temporary) {
    writeImage(bitmap, temporary, type, options);
  });
}

}  // namespace pixmend
