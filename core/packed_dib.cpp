// The packed device-independent form of a Bitmap: a BMP file without its
// file header, which BMP files, printing and the clipboard share.
#include <cstring>

#include "core/bitmap.h"
#include "core/error.h"
#include "core/little_endian.h"

namespace pixmend {

namespace {

constexpr std::size_t kInfoHeaderSize = 40;
// Pixels with alpha take the version 5 header, whose masks include alpha.
constexpr std::size_t kV5HeaderSize = 124;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kSrgbColourSpace = 0x73524742;  // 'sRGB'
constexpr std::uint32_t kPictureIntent = 4;

std::size_t infoHeaderSize(PixelFormat format) {
  return hasAlphaChannel(format) ? kV5HeaderSize : kInfoHeaderSize;
}

// The colour masks written after the information header, if any.
bool writesMasks(PixelFormat format) {
  // Uncompressed 16-bit BMP pixels mean 5-5-5, so Format15Bit needs no masks, while 5-6-5 and
  // custom layouts must spell theirs out.
  return format == PixelFormat::Format16Bit || format == PixelFormat::FormatCustom;
}

ChannelMasks masksFor(const Bitmap& bitmap) {
  if (bitmap.pixelFormat() == PixelFormat::Format16Bit) return {0xF800, 0x07E0, 0x001F};
  return bitmap.channelMasks();
}

}  // namespace

std::size_t Bitmap::packedDibHeaderSize() const {
  // Three 4-byte masks make the 12, and a palette entry takes 4: an 8-bit bitmap with 256 entries
  // needs 40 + 0 + 1024 = 1064 bytes.
  return infoHeaderSize(format_) + (writesMasks(format_) ? 12 : 0) + 4 * palette_.size();
}

std::size_t Bitmap::packedDibPixelSize() const {
  if (isEmpty()) return 0;
  return static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_);
}

void Bitmap::writePackedDib(std::span<std::uint8_t> out) const {
  // Checked before the first write, so a short buffer is left untouched; in a longer one the bytes
  // past the bitmap keep their values.
  if (out.size() < packedDibHeaderSize() + packedDibPixelSize()) throw Error(kInvalidBitmapMessage);
  std::uint8_t* h = out.data();
  // Header fields not set below, and the fourth byte of each palette entry, rely on being zeroed
  // here.
  std::memset(h, 0, packedDibHeaderSize());
  const std::size_t headerSize = infoHeaderSize(format_);
  putLittleEndian32(h, static_cast<std::uint32_t>(headerSize));
  putLittleEndian32(h + 4, static_cast<std::uint32_t>(width_));
  // A positive height declares the rows bottom-up, which is how the final copy lays them out.
  putLittleEndian32(h + 8, static_cast<std::uint32_t>(isEmpty() ? 0 : height_));
  putLittleEndian16(h + 12, 1);
  putLittleEndian16(h + 14, static_cast<std::uint32_t>(bitsPerPixel_));
  // 3 announces the masks that follow the header, 0 plain pixels; the alpha branch below
  // overwrites this field.
  putLittleEndian32(h + 16, writesMasks(format_) ? 3 : 0);
  putLittleEndian32(h + 20, static_cast<std::uint32_t>(packedDibPixelSize()));
  putLittleEndian32(h + 32, static_cast<std::uint32_t>(palette_.size()));
  if (hasAlphaChannel(format_)) {
    putLittleEndian32(h + 16, kBitFields);
    // The version 5 header holds its four masks itself, at offsets 40 to 55, so writesMasks is
    // false for alpha and nothing stands between the header and the palette.
    putLittleEndian32(h + 40, 0x00FF0000);
    putLittleEndian32(h + 44, 0x0000FF00);
    putLittleEndian32(h + 48, 0x000000FF);
    putLittleEndian32(h + 52, 0xFF000000);
    putLittleEndian32(h + 56, kSrgbColourSpace);
    putLittleEndian32(h + 108, kPictureIntent);
  }
  std::uint8_t* p = h + headerSize;
  if (writesMasks(format_)) {
    const ChannelMasks masks = masksFor(*this);
    putLittleEndian32(p, masks.red);
    putLittleEndian32(p + 4, masks.green);
    putLittleEndian32(p + 8, masks.blue);
    p += 12;
  }
  for (const PaletteEntry& e : palette_) {
    p[0] = e.blue;
    p[1] = e.green;
    p[2] = e.red;
    p += 4;
  }
  // The block holds the rows bottom-up already: one copy.
  if (!isEmpty()) std::memcpy(p, data(), packedDibPixelSize());
}

std::vector<std::uint8_t> Bitmap::packedDib() const {
  // Sized by the same two functions that writePackedDib checks against, so its size check holds.
  std::vector<std::uint8_t> dib(packedDibHeaderSize() + packedDibPixelSize());
  writePackedDib(dib);
  return dib;
}

}  // namespace pixmend
