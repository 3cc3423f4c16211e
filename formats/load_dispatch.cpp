/*
 * Picks a file's reader from its name alone: the extension gives a type, the type a table entry,
 * and the entry's function pointers do the reading. A missing entry or optional reader is caught
 * by a null check and ends in an empty result, not an error.
 */
#include "formats/load_dispatch.h"

#include "core/file_utilities.h"

namespace pixmend {

ImageType imageTypeOf(const std::string& path) {
  std::string extension = extensionOf(path);
  // Folds ASCII letters only, so the locale has no effect and bytes of other characters stay as
  // they are.
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return imageTypeOfExtension(extension);
}

void readImage(const std::string& path, Bitmap& result, const ReadOptions& options) {
  const ImageFormat* format = imageFormatOf(imageTypeOf(path));
  if (format != nullptr) result = format->read(path, options);
}

ReducedPicture readReducedImage(const std::string& path, const ReadOptions& options,
                                const LeastExtent& least) {
  const ImageFormat* format = imageFormatOf(imageTypeOf(path));
  if (format == nullptr || format->readReduced == nullptr) return {};
  return format->readReduced(path, options, least);
}

Bitmap readFirstFrame(const std::string& path, const ReadOptions& options) {
  const ImageFormat* format = imageFormatOf(imageTypeOf(path));
  if (format == nullptr || format->readFirstFrame == nullptr) return {};
  return format->readFirstFrame(path, options);
}

bool hasFirstFrameReader(const std::string& path) {
  const ImageFormat* format = imageFormatOf(imageTypeOf(path));
  return format != nullptr && format->readFirstFrame != nullptr;
}

}  // namespace pixmend
