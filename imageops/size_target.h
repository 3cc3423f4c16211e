#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "formats/image_formats.h"

namespace pixmend {

// The lowest quality a file written to a size goes down to before the
// picture is made smaller instead.
inline constexpr int kDefaultMinQuality = 40;

// A file size to write a picture to.
struct SizeTarget {
  // kImageJpeg, or kImageWebp written lossy.
  ImageType type = kImageJpeg;
  // As writeImage takes them: colour, metadata, background and progressive
  // encoding are honoured; jpegQuality is what the search chooses.
  WriteOptions options;
  // The largest file, in bytes.
  std::uint64_t maxBytes = 1'000'000;
  // 1 to 100: below it the picture is shrunk rather than coded coarser.
  int minQuality = kDefaultMinQuality;
  // How the picture is shrunk: a resampleBitmap mode.
  int resampleMode = 0;
};

// A file that keeps to a SizeTarget and how it was found.
struct SizedFile {
  // The whole file: exactly what writeImage writes for the picture at
  // width x height with options.jpegQuality = quality.
  std::vector<std::uint8_t> bytes;
  int quality = 0;
  int width = 0;
  int height = 0;
  // Whether the picture had to be made smaller than it was given.
  bool shrunk = false;
  // Encodes of the whole picture, at every size tried, and of the tiles
  // sampled from it to predict the sizes.
  int fullEncodes = 0;
  int sampleEncodes = 0;
};

// Whether encodeToSize can write the type with these options: JPEG, and
// WebP unless options.lossless.
bool canTargetSize(ImageType type, const WriteOptions& options);

// The highest quality from target.minQuality to 100 whose file is at most
// target.maxBytes; when even target.minQuality is too large, the picture is
// shrunk (from the original each time, by the square root of the share of
// the bytes that fit, less 5 %) until it fits at that quality or above, and
// then the highest quality that fits at that size is taken.
//
// The search encodes a sample of tiles from all over the picture (about a
// twelfth of it) to predict the quality, and confirms with few whole
// encodes, each of which corrects the prediction; small pictures are
// searched with whole encodes alone. The answer is a quality q whose file
// fits while q + 1's does not (or q = 100). File sizes rise with quality
// nearly but not strictly everywhere; where they do not, the q found is
// such a pair's, and a higher quality that fits again is not looked for.
// The result depends only on the picture and target.
//
// Safe from any thread, with no state of its own. The encodes run on the
// calling thread; the shared ThreadPool is used only by the engines it
// calls: resampleBitmap when shrinking, and the colour conversion when
// options.colour asks for sRGB (the pool runs one caller's tasks at a time,
// so a worker thread may wait for the window's own resampling there). Throws Error for a type
// canTargetSize refuses, a minQuality outside 1-100, and when the file
// cannot fit at all (its metadata alone is too large); the codecs' errors
// pass through.
SizedFile encodeToSize(const Bitmap& picture, const SizeTarget& target);

// A size in bytes as a command line gives it: "300000", "500K" or "1M"
// (K = 1000, M = 1000000, in either case), 1 byte or more. Throws Error
// naming the text otherwise.
std::uint64_t byteCountOf(std::string_view text);

}  // namespace pixmend
