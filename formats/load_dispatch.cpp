#include "formats/load_dispatch.h"

#include <string_view>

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
  return imageTypeOfExtension(extension);
}

void readImage(const std::string& path, Bitmap& result, const ReadOptions& options) {
  const ImageFormat* format = imageFormatOf(imageTypeOf(path));
  if (format != nullptr) result = format->read(path, options);
}

}  // namespace pixmend
