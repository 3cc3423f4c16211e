#include "formats/image_writer.h"

#include <utility>
#include <vector>

#include "colour/colour_conversion.h"
#include "core/alpha.h"
#include "core/animation.h"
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

namespace {

bool losesAlpha(const Bitmap& bitmap, const ImageFormat& format) {
  return !format.holdsAlpha && carriesAlpha(bitmap);
}

}  // namespace

namespace {

Bitmap stillToWrite(const Bitmap& bitmap, const ImageFormat& format, const WriteOptions& options) {
  Bitmap prepared = bitmap;
  if (prepared.metadata() != nullptr) {
    // Before the GIF writer reduces the picture to 256 colours, so the
    // colours it picks are those seen.
    if (!format.holdsProfile || options.colour == SaveColour::ConvertToSrgb) {
      convertToSrgb(prepared);
    }
    prepared.setMetadata(metadataToWrite(prepared.metadata(), prepared.width(), prepared.height(),
                                         options.metadata));
  }
  // After any conversion: the background is a colour as the user sees it.
  if (losesAlpha(prepared, format)) flattenOver(prepared, options.background);
  return prepared;
}

}  // namespace

Bitmap pictureToWrite(const Bitmap& bitmap, const ImageFormat& format,
                      const WriteOptions& options) {
  if (!bitmap.isAnimated()) return stillToWrite(bitmap, format, options);
  // Every frame is in the colours of the first and is converted and laid
  // over the background as it is.
  std::vector<AnimationFrame> frames = bitmap.animation()->frames;
  for (AnimationFrame& frame : frames) {
    frame.picture.setMetadata(bitmap.metadata());
    frame.picture = stillToWrite(frame.picture, format, options);
  }
  return withAnimation(std::move(frames), bitmap.animation()->loopCount);
}

void writeImage(const Bitmap& bitmap, const std::string& path, ImageType type,
                const WriteOptions& options) {
  const ImageFormat* format = imageFormatOf(type);
  if (format == nullptr || format->write == nullptr) throw Error("この形式では保存できません");
  // A picture without profile and metadata is written as it is, unless its
  // alpha has to be laid over the background.
  if (bitmap.metadata() == nullptr && !losesAlpha(bitmap, *format)) {
    format->write(bitmap, path, options);
    return;
  }
  format->write(pictureToWrite(bitmap, *format, options), path, options);
}

void writeImageFile(const Bitmap& bitmap, const std::string& path, ImageType type,
                    const WriteOptions& options) {
  writeFileAtomically(
      path, [&](const std::string& temporary) { writeImage(bitmap, temporary, type, options); });
}

}  // namespace pixmend
