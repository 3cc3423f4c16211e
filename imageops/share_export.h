#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "core/colour.h"
#include "formats/image_formats.h"
#include "imageops/size_target.h"

namespace pixmend {

// A photo made ready to send: what the window's share dialog starts with and
// what the command line's --share stands for.
inline constexpr int kShareLongEdge = 2048;
inline constexpr std::uint64_t kShareMaxBytes = 1'000'000;
inline constexpr ImageType kShareType = kImageJpeg;

// How a picture is written to be sent.
struct ShareOptions {
  // The longest side at most, in pixels; a smaller picture is never
  // enlarged. 0 keeps the picture's own size.
  int longEdge = kShareLongEdge;
  // kImageJpeg, or kImageWebp written lossy.
  ImageType type = kShareType;
  // The largest file in bytes, found by encodeToSize; 0 for no limit: the
  // file is then written at `quality`.
  std::uint64_t maxBytes = kShareMaxBytes;
  // The GPS data and XMP's location fields go; the rest of the metadata stays.
  bool stripLocation = true;
  // The pixels are converted to sRGB and written without a profile;
  // otherwise the picture's profile is embedded.
  bool toSrgb = true;
  // What the program's save settings give: the quality without a size
  // limit, progressive JPEG, what lies under transparent pixels, and the
  // resample mode of the fit and of any shrinking.
  int quality = 75;
  bool progressiveEncoding = false;
  ColourValue background = kWhite;
  int resampleMode = 0;
  int minQuality = kDefaultMinQuality;

  friend bool operator==(const ShareOptions&, const ShareOptions&) = default;
};

// The writer's options of a shared file (jpegQuality is `quality`).
WriteOptions shareWriteOptions(const ShareOptions& options);

// The picture fitted into a square of longEdge (resampleMode, never
// enlarged); the picture itself when longEdge is 0 or it fits already.
Bitmap shareFitted(const Bitmap& picture, const ShareOptions& options);

// The file to send, whole: the picture as shareFitted makes it, then
// encodeToSize's file for maxBytes, or with no limit the one writeImage
// writes at `quality` (SizedFile's counts of encodes are then 0). `shrunk`
// tells that the size limit made the picture smaller than the fit did.
// Throws Error for a type other than JPEG and WebP and for an empty picture;
// encodeToSize's and the codecs' errors pass through. Safe from any thread.
SizedFile sharedFile(const Bitmap& picture, const ShareOptions& options);

// Writes bytes to path through a temporary file renamed over it only when
// complete, as the save command does; an Error naming the file otherwise.
void writeSharedFile(const std::string& path, std::span<const std::uint8_t> bytes);

// The name a shared file of type is written to: path as typed when its
// extension is one of the type's (in any case), else path with its
// extension replaced by, or (without one) followed by, the type's written
// extension.
std::string sharedFilePath(const std::string& path, ImageType type);

// The centre of a picture at 100 %, beside the same area of its shared file:
// what the dialog shows so that the loss can be seen.
struct ShareComparison {
  // At most side x side pixels of the picture, from its centre.
  Bitmap original;
  // The same area of the file's picture as its reader decodes it: smaller
  // by as much as the file's picture is.
  Bitmap written;
};

// The comparison of a picture with its sharedFile of type. Throws the
// reader's Error for bytes that do not decode.
ShareComparison shareComparison(const Bitmap& picture, const SizedFile& file, ImageType type,
                                int side = 200);

}  // namespace pixmend
