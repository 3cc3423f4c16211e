#include "ui/clipboard_picture.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <span>
#include <vector>

#include "core/error.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_encoder.h"
#include "ui/bitmap_image.h"
#include "ui/platform_services.h"
#include "workspace/device_colours.h"

namespace pixmend {

void copyToClipboard(PlatformServices& services, const Bitmap& picture) {
  // Clipboard readers take pictures as sRGB and know nothing of its file.
  Bitmap shared = inSrgbColours(picture);
  shared.setMetadata(nullptr);
  const std::vector<std::uint8_t> png = pngFileData(shared);
  services.setClipboardImage(toQImage(shared), QByteArray(reinterpret_cast<const char*>(png.data()),
                                                          static_cast<qsizetype>(png.size())));
}

Bitmap pictureFromClipboard(PlatformServices& services) {
  Bitmap fromPng;
  const QByteArray png = services.clipboardPng();
  if (!png.isEmpty()) {
    try {
      fromPng = readPngData(std::span(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                      static_cast<std::size_t>(png.size())));
    } catch (const OutOfMemoryError&) {
      throw;
    } catch (const Error&) {
      // Data that is no PNG of ours to read: the platform's image may still be.
    }
  }
  // The PNG data is taken for its alpha, which it keeps in every form (an
  // indexed picture keeps its palette with alpha). An opaque picture is the
  // platform's image, pasted as it always was.
  if (carriesAlpha(fromPng)) return fromPng;
  return fromQImage(services.clipboardImage());
}

}  // namespace pixmend
