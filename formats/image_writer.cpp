#include "formats/image_writer.h"

#include "core/error.h"
#include "core/file_io.h"
#include "core/file_utilities.h"

namespace pixmend {

bool canWriteImageType(ImageType type) {
  const ImageFormat* format = imageFormatOf(type);
  return format != nullptr && format->write != nullptr;
}

const ImageFormat* writeFormatOf(const std::string& path) {
  return saveFormatOfExtension(extensionOf(path));
}

void writeImage(const Bitmap& bitmap, const std::string& path, ImageType type,
                const WriteOptions& options) {
  const ImageFormat* format = imageFormatOf(type);
  if (format == nullptr || format->write == nullptr) throw Error("この形式では保存できません");
  format->write(bitmap, path, options);
}

void writeImageFile(const Bitmap& bitmap, const std::string& path, ImageType type,
                    const WriteOptions& options) {
  writeFileAtomically(
      path, [&](const std::string& temporary) { writeImage(bitmap, temporary, type, options); });
}

}  // namespace pixmend
