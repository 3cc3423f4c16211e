#include "imageops/crop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/error.h"

namespace pixmend {
namespace {

std::string describe(const PixelRect& rect) {
  return std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
         std::to_string(rect.x) + "+" + std::to_string(rect.y);
}

// Copies `count` pixels of `bits` bits (1 or 4) starting at pixel `first`
// of from into to from its first pixel; the rest of to's last byte is 0.
void copyPackedPixels(const std::uint8_t* from, std::uint8_t* to, int first, int count, int bits) {
  const std::int64_t startBit = std::int64_t{first} * bits;
  const int shift = static_cast<int>(startBit % 8);
  const std::uint8_t* source = from + startBit / 8;
  const std::size_t bytes = (static_cast<std::size_t>(count) * bits + 7) / 8;
  if (shift == 0) {
    std::memcpy(to, source, bytes);
  } else {
    // Each output byte is the tail of one source byte and the head of the
    // next; the source row holds the next byte whenever a pixel lies in it.
    const std::size_t sourceBytes = (static_cast<std::size_t>(shift) + count * bits + 7) / 8;
    for (std::size_t i = 0; i < bytes; ++i) {
      const unsigned high = static_cast<unsigned>(source[i]) << shift;
      const unsigned low = i + 1 < sourceBytes ? source[i + 1] >> (8 - shift) : 0u;
      to[i] = static_cast<std::uint8_t>(high | low);
    }
  }
  const int usedBits = static_cast<int>((static_cast<std::int64_t>(count) * bits) % 8);
  if (usedBits != 0) to[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - usedBits));
}

}  // namespace

Bitmap croppedBitmap(const Bitmap& source, const PixelRect& rect) {
  if (rect.isEmpty()) throw Error(std::string(kEmptyCropMessage) + " (" + describe(rect) + ")");
  if (!rect.within(source.width(), source.height())) {
    throw Error(std::string(kCropOutsideMessage) + " (" + describe(rect) + ", 画像 " +
                std::to_string(source.width()) + "x" + std::to_string(source.height()) + ")");
  }
  // A copy takes every property of the layout; the new size gives it a block
  // of its own, so source's pixels are only read.
  Bitmap result = source;
  if (source.transparent() && source.transparentColourIsAutomatic()) {
    result.setTransparentColour(source.transparentColour());
  }
  result.setSizeForOverwrite(rect.width, rect.height);
  const int bits = source.bitsPerPixel();
  const std::size_t stride = static_cast<std::size_t>(result.stride());
  const std::span<std::uint8_t> block = result.pixelBlockForOverwrite();
  for (int y = 0; y < rect.height; ++y) {
    // Bottom-up: the top row is the block's last.
    std::uint8_t* out = block.data() + static_cast<std::size_t>(rect.height - 1 - y) * stride;
    std::memset(out, 0, stride);
    const std::uint8_t* in = source.row(rect.y + y);
    if (bits % 8 == 0) {
      const std::size_t pixelBytes = static_cast<std::size_t>(bits / 8);
      std::memcpy(out, in + static_cast<std::size_t>(rect.x) * pixelBytes,
                  static_cast<std::size_t>(rect.width) * pixelBytes);
    } else {
      copyPackedPixels(in, out, rect.x, rect.width, bits);
    }
  }
  return result;
}

PixelRect centredAspectRect(int width, int height, int aspectWidth, int aspectHeight) {
  if (width <= 0 || height <= 0 || aspectWidth <= 0 || aspectHeight <= 0) {
    return {0, 0, std::max(width, 0), std::max(height, 0)};
  }
  // Full width when the picture is at least as tall as the aspect asks
  // (width * aH <= height * aW), else full height; the other side rounded
  // to the nearest pixel, at least one.
  const std::int64_t w = width, h = height, aw = aspectWidth, ah = aspectHeight;
  std::int64_t cropWidth = w, cropHeight = h;
  if (w * ah <= h * aw) {
    cropHeight = std::clamp<std::int64_t>((2 * w * ah + aw) / (2 * aw), 1, h);
  } else {
    cropWidth = std::clamp<std::int64_t>((2 * h * aw + ah) / (2 * ah), 1, w);
  }
  return {static_cast<int>((w - cropWidth) / 2), static_cast<int>((h - cropHeight) / 2),
          static_cast<int>(cropWidth), static_cast<int>(cropHeight)};
}

}  // namespace pixmend
