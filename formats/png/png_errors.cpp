/*
 * Gives the PNG error classes their message texts. The constructors without arguments pass a fixed
 * literal to their base class, while EPNGZLIBError builds its message from a zlib result code
 * through zlibResultText. That function can also be called directly, so a zlib code is worded the
 * same way in both uses. Nothing here keeps state.
 */
#include "formats/png/png_errors.h"

#include <zlib.h>

namespace pixmend {

EPNGInvalidFileHeader::EPNGInvalidFileHeader()
    : Error(
          "The file being readed is not a valid \"Portable Network Graphics\" image because it "
          "contains an invalid header. This file may be corruped, try obtaining it again.") {}

EPngUnexpectedEnd::EPngUnexpectedEnd()
    : Error(
          "This \"Portable Network Graphics\" image is invalid because the decoder found an "
          "unexpected end of the file.") {}

EPNGIHDRNotFirst::EPNGIHDRNotFirst()
    : Error(
          "This \"Portable Network Graphics\" image is not supported or it might be invalid."
          "\r\n(IHDR chunk is not the first)") {}

EPNGUnknownCriticalChunk::EPNGUnknownCriticalChunk()
    : UnsupportedImageError(
          "This \"Portable Network Graphics\" image contains an unknown critical part which "
          "could not be decoded.") {}

EPngInvalidCRC::EPngInvalidCRC()
    : Error(
          "This \"Portable Network Graphics\" image is not valid because it contains invalid "
          "pieces of data (crc error)") {}

// Writing raises this too: for an empty bitmap, and for an IDAT chunk whose object has no header.
EPNGNoImageData::EPNGNoImageData()
    : Error("This \"Portable Network Graphics\" image contains no data.") {}

EPngInvalidIHDR::EPngInvalidIHDR()
    : Error(
          "The \"Portable Network Graphics\" image could not be loaded because one of its main "
          "piece of data (ihdr) might be corrupted") {}

EPNGSizeExceeds::EPNGSizeExceeds()
    : UnsupportedImageError(
          "This \"Portable Network Graphics\" image is not supported because either it's width "
          "or height exceeds the maximum size, which is 65535 pixels length.") {}

EPNGUnknownCompression::EPNGUnknownCompression()
    : UnsupportedImageError(
          "This \"Portable Network Graphics\" image is encoded with an unknown compression "
          "scheme which could not be decoded.") {}

EPNGUnknownInterlace::EPNGUnknownInterlace()
    : UnsupportedImageError(
          "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could "
          "not be decoded.") {}

EPNGInvalidPalette::EPNGInvalidPalette()
    : Error("The \"Portable Network Graphics\" image contains an invalid palette.") {}

EPNGMissingMultipleIDAT::EPNGMissingMultipleIDAT()
    : Error(
          "This \"Portable Network Graphics\" image is invalid because it has missing image "
          "parts.") {}

EPngError::EPngError() : Error("There is no such palette entry.") {}

// Each text repeats the code's number, so Z_DATA_ERROR gives "data error (-3)".
std::string zlibResultText(int zlibResult) {
  switch (zlibResult) {
    case Z_ERRNO:
      return "file error (-1)";
    case Z_STREAM_ERROR:
      return "stream error (-2)";
    case Z_DATA_ERROR:
      return "data error (-3)";
    case Z_MEM_ERROR:
      return "insufficient memory (-4)";
    // zlib returns this when it can make no progress for want of input or output space. The
    // encoder's deflate loops carry on after it instead of throwing.
    case Z_BUF_ERROR:
      return "buffer error (-5)";
    case Z_VERSION_ERROR:
      return "incompatible version (-6)";
    // The two ends that leave rows undecoded; zlib itself does not call them errors.
    case Z_STREAM_END:
      return "stream end (1)";
    case Z_NEED_DICT:
      return "need dictionary (2)";
    // Z_OK has no case of its own and would read "unknown error (0)".
    default:
      return "unknown error (" + std::to_string(zlibResult) + ")";
  }
}

// The encoder throws this as well, when a deflate call fails, except that running out of memory in
// deflateInit2 becomes OutOfMemoryError. For -3 the second line of the message is " Description:
// data error (-3)".
EPNGZLIBError::EPNGZLIBError(int zlibResult)
    : Error(
          "Could not decompress the image because it contains invalid compressed data.\r\n"
          " Description: " +
          zlibResultText(zlibResult)) {}

}  // namespace pixmend
