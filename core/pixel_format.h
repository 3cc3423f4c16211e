#pragma once

#include <cstdint>
#include <string_view>

namespace pixmend {

// The layout of a Bitmap's pixels; the numeric values are part of the contract.
enum class PixelFormat : int {
  FormatDevice = 0,  // the display's own form: 32-bit blue, green, red, unused
  Format1Bit = 1,    // palette index, 8 pixels a byte, leftmost in the top bit
  Format4Bit = 2,    // palette index, 2 pixels a byte, leftmost in the high nibble
  Format8Bit = 3,    // palette index, one byte
  Format15Bit = 4,   // little-endian word: blue 0-4, green 5-9, red 10-14
  Format16Bit = 5,   // little-endian word: blue 0-4, green 5-10, red 11-15
  Format24Bit = 6,   // blue, green, red
  Format32Bit = 7,   // blue, green, red, unused (written as 0)
  FormatCustom = 8,  // any other layout, such as explicit colour masks; never set
  // blue, green, red, alpha: straight (not premultiplied) alpha, 0 transparent
  // to 255 opaque; the colour of a pixel whose alpha is 0 means nothing
  Format32BitAlpha = 9,
};

// The depth of the display, which FormatDevice stands for.
inline constexpr int kDisplayBitsPerPixel = 32;

// Bits per pixel of the fixed layouts; FormatDevice counts with the display's
// depth. FormatCustom has no fixed depth and gives 0 here.
constexpr int bitsPerPixelOf(PixelFormat format) {
  switch (format) {
    case PixelFormat::FormatDevice:
      return kDisplayBitsPerPixel;
    case PixelFormat::Format1Bit:
      return 1;
    case PixelFormat::Format4Bit:
      return 4;
    case PixelFormat::Format8Bit:
      return 8;
    case PixelFormat::Format15Bit:
    case PixelFormat::Format16Bit:
      return 16;
    case PixelFormat::Format24Bit:
      return 24;
    case PixelFormat::Format32Bit:
    case PixelFormat::Format32BitAlpha:
      return 32;
    case PixelFormat::FormatCustom:
      return 0;
  }
  return 0;
}

constexpr bool isIndexed(PixelFormat format) {
  return format == PixelFormat::Format1Bit || format == PixelFormat::Format4Bit ||
         format == PixelFormat::Format8Bit;
}

// The one layout whose pixels carry their own alpha. Indexed layouts may carry
// alpha in their palette entries instead.
constexpr bool hasAlphaChannel(PixelFormat format) {
  return format == PixelFormat::Format32BitAlpha;
}

// The label the status bar shows for a layout: "(1bit)" ... "(32bit)", or
// "(不明)" for FormatDevice and FormatCustom.
std::string_view layoutLabel(PixelFormat format);

}  // namespace pixmend
