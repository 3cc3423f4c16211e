/*
 * Maps a pixel layout to the short text that names its depth.
 */
#include "core/pixel_format.h"

namespace pixmend {

std::string_view layoutLabel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Format1Bit:
      return "(1bit)";
    case PixelFormat::Format4Bit:
      return "(4bit)";
    case PixelFormat::Format8Bit:
      return "(8bit)";
    case PixelFormat::Format15Bit:
      return "(15bit)";
    case PixelFormat::Format16Bit:
      return "(16bit)";
    case PixelFormat::Format24Bit:
      return "(24bit)";
    case PixelFormat::Format32Bit:
    case PixelFormat::Format32BitAlpha:
      return "(32bit)";
    // Both leave the switch for the label of an unknown depth, FormatDevice too, although
    // bitsPerPixelOf counts it as 32.
    case PixelFormat::FormatDevice:
    case PixelFormat::FormatCustom:
      break;
  }
  return "(不明)";
}

}  // namespace pixmend
