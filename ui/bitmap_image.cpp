#include "ui/bitmap_image.h"

#include <cstring>

#include "core/alpha.h"
#include "core/colour.h"
#include "core/error.h"

namespace pixmend {
namespace {

// A new image to be filled row by row. Qt gives a null image, not an
// exception, when the pixels cannot be had; writing rows into it would
// write through a null pointer.
QImage newImage(int width, int height, QImage::Format format) {
  QImage image(width, height, format);
  if (image.isNull()) throw OutOfMemoryError();
  return image;
}

QList<QRgb> colourTable(const Bitmap& bitmap, int size) {
  QList<QRgb> table(size, qRgb(0, 0, 0));
  const Palette& palette = bitmap.palette();
  for (int i = 0; i < size && i < static_cast<int>(palette.size()); ++i) {
    const PaletteEntry& e = palette[static_cast<std::size_t>(i)];
    table[i] = qRgba(e.red, e.green, e.blue, e.alpha);
  }
  return table;
}

}  // namespace

QImage toQImage(const Bitmap& bitmap) {
  if (bitmap.isEmpty()) return {};
  const int width = bitmap.width();
  const int height = bitmap.height();
  switch (bitmap.pixelFormat()) {
    case PixelFormat::Format1Bit:
    case PixelFormat::Format8Bit: {
      const bool mono = bitmap.pixelFormat() == PixelFormat::Format1Bit;
      QImage image = newImage(width, height, mono ? QImage::Format_Mono : QImage::Format_Indexed8);
      image.setColorTable(colourTable(bitmap, mono ? 2 : 256));
      const auto bytes = static_cast<std::size_t>(mono ? (width + 7) / 8 : width);
      for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), bitmap.row(y), bytes);
      return image;
    }
    case PixelFormat::Format4Bit: {
      // Qt has no 4-bit layout: one index a byte.
      QImage image = newImage(width, height, QImage::Format_Indexed8);
      image.setColorTable(colourTable(bitmap, 16));
      for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = bitmap.row(y);
        uchar* out = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
          const std::uint8_t pair = in[x / 2];
          out[x] = static_cast<uchar>((x % 2 == 0) ? pair >> 4 : pair & 0x0F);
        }
      }
      return image;
    }
    case PixelFormat::Format15Bit:
    case PixelFormat::Format16Bit: {
      const bool five = bitmap.pixelFormat() == PixelFormat::Format15Bit;
      QImage image = newImage(width, height, five ? QImage::Format_RGB555 : QImage::Format_RGB16);
      for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), bitmap.row(y), static_cast<std::size_t>(width) * 2);
      }
      return image;
    }
    case PixelFormat::Format24Bit: {
      // Blue, green, red in memory: Qt's BGR888.
      QImage image = newImage(width, height, QImage::Format_BGR888);
      for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), bitmap.row(y), static_cast<std::size_t>(width) * 3);
      }
      return image;
    }
    case PixelFormat::FormatDevice:
    case PixelFormat::Format32Bit: {
      // The fourth byte is 0 in the bitmap; Qt's RGB32 wants it 0xFF.
      QImage image = newImage(width, height, QImage::Format_RGB32);
      for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = bitmap.row(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* p = in + 4 * x;
          out[x] = qRgb(p[2], p[1], p[0]);
        }
      }
      return image;
    }
    case PixelFormat::Format32BitAlpha: {
      // Straight alpha: Qt's ARGB32, which is blue, green, red, alpha in memory.
      QImage image = newImage(width, height, QImage::Format_ARGB32);
      for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), bitmap.row(y), static_cast<std::size_t>(width) * 4);
      }
      return image;
    }
    case PixelFormat::FormatCustom:
      break;
  }
  QImage image = newImage(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const ColourValue c = bitmap.pixel(x, y);
      out[x] = qRgb(redOf(c), greenOf(c), blueOf(c));
    }
  }
  return image;
}

QColor toQColor(ColourValue colour) { return {redOf(colour), greenOf(colour), blueOf(colour)}; }

Bitmap fromQImage(const QImage& image) {
  if (image.isNull()) return {};
  // A picture with alpha keeps it in the alpha layout, unless it is opaque
  // everywhere; every other picture becomes 24-bit.
  const bool alpha = image.hasAlphaChannel();
  const QImage pixels =
      image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
  if (pixels.isNull()) throw OutOfMemoryError();
  Bitmap bitmap;
  bitmap.setPixelFormat(alpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit);
  bitmap.setSizeForOverwrite(pixels.width(), pixels.height());
  // Qt's ARGB32 is blue, green, red, straight alpha in memory, and its
  // BGR888 blue, green, red: the bitmap's own layouts.
  const auto rowBytes = static_cast<std::size_t>(pixels.width()) * (alpha ? 4 : 3);
  for (int y = 0; y < pixels.height(); ++y) {
    std::uint8_t* out = bitmap.row(y);
    std::memcpy(out, pixels.constScanLine(y), rowBytes);
    std::memset(out + rowBytes, 0, static_cast<std::size_t>(bitmap.stride()) - rowBytes);
  }
  if (alpha) dropOpaqueAlpha(bitmap);
  return bitmap;
}

}  // namespace pixmend
