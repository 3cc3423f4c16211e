/*
 * Makes the JPEG or WebP file for sending a picture, settles its file name, and cuts out matching
 * areas to compare the result with the picture. sharedFile checks type and picture, fits the
 * picture to the long edge, then either leaves the size limit to encodeToSize or encodes once at
 * the given quality. The bytes stay in memory until writeSharedFile puts them on disk;
 * shareComparison decodes them from memory, so it needs no file on disk.
 */
#include "imageops/share_export.h"

#include <algorithm>
#include <cmath>

#include "core/error.h"
#include "core/file_io.h"
#include "core/file_utilities.h"
#include "core/pixel_rect.h"
#include "formats/image_writer.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/webp/webp_reader.h"
#include "formats/webp/webp_writer.h"
#include "imageops/animation_ops.h"
#include "imageops/crop.h"
#include "resample/view_fitting.h"

namespace pixmend {

WriteOptions shareWriteOptions(const ShareOptions& options) {
  WriteOptions write;
  write.jpegQuality = options.quality;
  write.progressiveEncoding = options.progressiveEncoding;
  write.background = options.background;
  write.colour = options.toSrgb ? SaveColour::ConvertToSrgb : SaveColour::EmbedProfile;
  write.metadata = options.stripLocation ? KeptMetadata::AllButLocation : KeptMetadata::All;
  return write;
}

Bitmap shareFitted(const Bitmap& picture, const ShareOptions& options) {
  if (options.longEdge <= 0) return picture;
  // Both sides of the box are longEdge, so the longer side decides for wide and tall pictures
  // alike: 4000 x 3000 with 2048 becomes 2048 x 1536.
  return mapFrames(picture, [&](const Bitmap& frame) {
    return fitToView(frame, options.resampleMode, options.longEdge, options.longEdge, false).image;
  });
}

SizedFile sharedFile(const Bitmap& picture, const ShareOptions& options) {
  const WriteOptions write = shareWriteOptions(options);
  // The code below relies on this check: it dereferences the type's format and treats whatever is
  // not JPEG as WebP.
  if (!canTargetSize(options.type, write))
    throw Error("a photo is shared only as JPEG or lossy WebP");
  if (picture.isEmpty()) throw Error("an empty picture cannot be shared");
  const Bitmap fitted = shareFitted(picture, options);
  if (options.maxBytes > 0) {
    return encodeToSize(fitted, {.type = options.type,
                                 .options = write,
                                 .maxBytes = options.maxBytes,
                                 .minQuality = options.minQuality,
                                 .resampleMode = options.resampleMode});
  }
  // No limit: exactly the file the save command's writer makes.
  const Bitmap written = pictureToWrite(fitted, *imageFormatOf(options.type), write);
  SizedFile file;
  file.bytes = options.type == kImageJpeg
                   ? compressJpeg(written, options.quality, options.progressiveEncoding)
                   : webpFileData(written, options.quality, false);
  file.quality = options.quality;
  file.width = fitted.width();
  file.height = fitted.height();
  return file;
}

void writeSharedFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  writeFileAtomically(path,
                      [&](const std::string& temporary) { writeFileBytes(temporary, bytes); });
}

std::string sharedFilePath(const std::string& path, ImageType type) {
  const ImageFormat* format = imageFormatOf(type);
  if (format == nullptr || writeFormatOf(path) == format) return path;
  // The type's extension replaces the name's, but never the whole name:
  // ".hidden" becomes ".hidden.jpg", as the save command has it.
  const std::size_t extension = extensionOf(path).size();
  // Both lengths count the dot, so they are equal only when nothing precedes it; photo.png has 4
  // against 9 and loses its last 4.
  const bool allExtension = extension == fileNameOf(path).size();
  return path.substr(0, path.size() - (allExtension ? 0 : extension)) +
         std::string(format->writtenExtension());
}

ShareComparison shareComparison(const Bitmap& picture, const SizedFile& file, ImageType type,
                                int side) {
  ShareComparison comparison;
  // A picture smaller than side gives all it has in that direction. Width 1000 with side 200
  // starts at 400.
  const int width = std::min(side, picture.width());
  const int height = std::min(side, picture.height());
  const PixelRect area{(picture.width() - width) / 2, (picture.height() - height) / 2, width,
                       height};
  // An empty picture makes this throw, so the divisions by its width and height below never meet a
  // 0.
  comparison.original = croppedBitmap(picture, area);
  const Bitmap decoded =
      type == kImageJpeg ? readJpegData(file.bytes, false) : readWebpData(file.bytes);
  // The area on the file's smaller grid: its edges scaled and rounded
  // outwards, at least one pixel, inside the picture.
  const double sx = static_cast<double>(decoded.width()) / picture.width();
  const double sy = static_cast<double>(decoded.height()) / picture.height();
  // A width of 4000 written as 2048 gives sx 0.512: an area from 1900 to 2100 scales to 972.8 and
  // 1075.2, widened to 972 and 1076.
  const int left = std::clamp(static_cast<int>(std::floor(area.x * sx)), 0, decoded.width() - 1);
  const int top = std::clamp(static_cast<int>(std::floor(area.y * sy)), 0, decoded.height() - 1);
  // left stops one short of the width, so left + 1 stays within the upper bound and the cut keeps
  // at least one column; top and bottom work likewise.
  const int right =
      std::clamp(static_cast<int>(std::ceil(area.right() * sx)), left + 1, decoded.width());
  const int bottom =
      std::clamp(static_cast<int>(std::ceil(area.bottom() * sy)), top + 1, decoded.height());
  comparison.written = croppedBitmap(decoded, {left, top, right - left, bottom - top});
  return comparison;
}

}  // namespace pixmend
