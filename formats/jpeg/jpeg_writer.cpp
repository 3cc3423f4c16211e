#include "formats/jpeg/jpeg_writer.h"

#include <cstdio>

#include "colour/colour_conversion.h"
#include "core/file_io.h"
#include "formats/jpeg/jpeg_error.h"
#include "formats/jpeg/jpeg_memory_destination.h"
#include "formats/jpeg/jpeg_metadata.h"
#include "formats/jpeg/libjpeg.h"

namespace pixmend {

namespace {

// A libjpeg compressor that is destroyed on every path.
class Compressor {
 public:
  Compressor() {
    info_.err = errors_.get();
    errors_.run([&] { jpeg_create_compress(&info_); });
    destination_.attach(&info_);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() { jpeg_destroy_compress(&info_); }

  jpeg_compress_struct& info() { return info_; }
  JpegMemoryDestination& destination() { return destination_; }
  template <typename F>
  void run(F&& f) {
    errors_.run(f);
  }

 private:
  JpegErrorManager errors_;
  JpegMemoryDestination destination_;
  jpeg_compress_struct info_{};
};

// A profile takes at most 255 APP2 segments of this many bytes.
constexpr std::size_t kLargestProfile = std::size_t{255} * 65519;

}  // namespace

std::vector<std::uint8_t> compressJpeg(const Bitmap& bitmap, int jpegQuality,
                                       bool progressiveEncoding) {
  Bitmap copy = bitmap;
  if (copy.isEmpty()) return {};

  Compressor compressor;
  jpeg_compress_struct& info = compressor.info();
  info.image_width = static_cast<JDIMENSION>(copy.width());
  info.image_height = static_cast<JDIMENSION>(copy.height());
  info.input_components = 3;
  // The same bytes as red-first input with each pixel's bytes swapped.
  info.in_color_space = JCS_EXT_BGR;
  // Pixels are written as colour: a grey profile, or one too large for the
  // APP2 segments, gives way to sRGB.
  keepOnlyEmbeddableProfile(copy, kLargestProfile);
  const std::vector<std::uint8_t> profile = copy.iccProfile();
  copy.setPixelFormat(PixelFormat::Format24Bit);
  const std::vector<std::vector<JOCTET>> app1 =
      copy.metadata() ? app1Segments(*copy.metadata()) : std::vector<std::vector<JOCTET>>{};

  compressor.run([&] {
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, jpegQuality, TRUE);
    if (progressiveEncoding) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // The photo's own data follows the JFIF header: EXIF, XMP, the profile.
    for (const std::vector<JOCTET>& segment : app1)
      jpeg_write_marker(&info, JPEG_APP0 + 1, segment.data(),
                        static_cast<unsigned int>(segment.size()));
    if (!profile.empty())
      jpeg_write_icc_profile(&info, profile.data(), static_cast<unsigned int>(profile.size()));
  });
  const Bitmap& rows = copy;
  for (int y = 0; y < rows.height(); ++y) {
    // libjpeg only reads input rows; the const row avoids unsharing the
    // pixels of a copy that needed no conversion.
    JSAMPROW row = const_cast<JSAMPROW>(rows.row(y));
    compressor.run([&] { jpeg_write_scanlines(&info, &row, 1); });
  }
  compressor.run([&] { jpeg_finish_compress(&info); });
  return compressor.destination().take();
}

void writeJpegFile(const Bitmap& bitmap, const std::string& path, int jpegQuality,
                   bool progressiveEncoding) {
  writeFileBytes(path, compressJpeg(bitmap, jpegQuality, progressiveEncoding));
}

}  // namespace pixmend
