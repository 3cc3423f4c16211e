#include "formats/jpeg/jpeg_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "colour/colour_profile.h"
#include "colour/colour_transform.h"
#include "core/canvas.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "core/thread_pool.h"
#include "formats/jpeg/exif_orientation.h"
#include "formats/jpeg/jpeg_error.h"
#include "formats/jpeg/jpeg_memory_source.h"
#include "formats/jpeg/jpeg_metadata.h"
#include "formats/jpeg/libjpeg.h"
#include "metadata/exif_block.h"

namespace pixmend {

namespace {

// A libjpeg decompressor that is destroyed on every path.
class Decompressor {
 public:
  explicit Decompressor(std::span<const std::uint8_t> data) : source_(data) {
    info_.err = errors_.get();
    errors_.run([&] { jpeg_create_decompress(&info_); });
    source_.attach(&info_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() { jpeg_destroy_decompress(&info_); }

  jpeg_decompress_struct& info() { return info_; }
  template <typename F>
  void run(F&& f) {
    errors_.run(f);
  }

 private:
  JpegErrorManager errors_;
  JpegMemorySource source_;
  jpeg_decompress_struct info_{};
};

// Adobe writes CMYK inverted (0 is full ink); other writers do not.
std::uint8_t inkToLight(unsigned ink, unsigned black, bool inverted) {
  if (!inverted) {
    ink = 255 - ink;
    black = 255 - black;
  }
  return static_cast<std::uint8_t>((ink * black + 127) / 255);
}

// The orientation in the first APP1 segment that holds EXIF data.
Orientation savedOrientation(const jpeg_decompress_struct& info) {
  static constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1 || marker->data_length < sizeof kExifHeader ||
        std::memcmp(marker->data, kExifHeader, sizeof kExifHeader) != 0)
      continue;
    return exifOrientation({marker->data, marker->data_length});
  }
  return Orientation::Upright;
}

// The colour profile of the APP2 segments, opened; nullptr when there is
// none or it is damaged (the picture then reads as untagged).
SharedProfile savedProfile(Decompressor& decompressor) {
  JOCTET* bytes = nullptr;
  unsigned int size = 0;
  decompressor.run([&] { jpeg_read_icc_profile(&decompressor.info(), &bytes, &size); });
  const std::unique_ptr<JOCTET, decltype(&std::free)> owned(bytes, &std::free);
  if (bytes == nullptr) return nullptr;
  return ColourProfile::fromIcc({bytes, size});
}

}  // namespace

JpegHeader readJpegHeader(std::span<const std::uint8_t> data) {
  Decompressor decompressor(data);
  jpeg_decompress_struct& info = decompressor.info();
  decompressor.run([&] { jpeg_read_header(&info, TRUE); });
  JpegHeader header;
  header.width = static_cast<int>(info.image_width);
  header.height = static_cast<int>(info.image_height);
  header.greyscale = info.jpeg_color_space == JCS_GRAYSCALE;
  header.multipleScans = jpeg_has_multiple_scans(&info) != FALSE;
  return header;
}

namespace {

// readJpegData at 1/scaleDenominator of the picture's size (1, 2, 4 or 8).
Bitmap decodeJpeg(std::span<const std::uint8_t> data, bool quantizedOutput,
                  Orientation* orientation, int parallelFromRows, unsigned scaleDenominator) {
  readJpegHeader(data);

  Decompressor decompressor(data);
  jpeg_decompress_struct& info = decompressor.info();
  // libjpeg keeps the APP1 (EXIF, XMP) and APP2 (colour profile) segments
  // only when asked to.
  decompressor.run([&] {
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  });
  decompressor.run([&] { jpeg_read_header(&info, TRUE); });
  checkPixelLimit(info.image_width, info.image_height);
  if (orientation != nullptr) *orientation = savedOrientation(info);
  SharedProfile profile = savedProfile(decompressor);
  info.scale_num = 1;
  info.scale_denom = scaleDenominator;
  info.do_block_smoothing = TRUE;

  // Streams of 2 or more than 4 components have no colour interpretation:
  // asking for colour makes libjpeg refuse them.
  if (info.out_color_space == JCS_UNKNOWN) info.out_color_space = JCS_RGB;
  const bool cmyk = info.out_color_space == JCS_CMYK;
  // libjpeg gives four components for CMYK and YCCK and cannot make them
  // colour itself; they are converted row by row below, unquantized.
  const bool quantize = !cmyk && (quantizedOutput || info.out_color_space == JCS_GRAYSCALE);
  if (quantize) {
    info.quantize_colors = TRUE;
    info.desired_number_of_colors = kJpegQuantizedColours;
  } else if (info.out_color_space == JCS_RGB) {
    // Blue, green, red is the order of a Format24Bit row.
    info.out_color_space = JCS_EXT_BGR;
  }
  // A profile is kept only for the pixels it describes: grey levels, or
  // colours. Inks are converted through a CMYK profile here, so that the
  // picture comes out in sRGB; without one, by the plain formula below.
  const ProfileSpace pixelSpace = cmyk                                    ? ProfileSpace::Cmyk
                                  : info.out_color_space == JCS_GRAYSCALE ? ProfileSpace::Grey
                                                                          : ProfileSpace::Rgb;
  if (profile != nullptr && profile->space() != pixelSpace) profile = nullptr;
  const std::shared_ptr<const ColourTransform> inkTransform =
      cmyk && profile != nullptr
          ? ColourTransform::between(profile, ColourProfile::srgb(), TransformLayout::Cmyk,
                                     TransformLayout::Bgr)
          : nullptr;
  if (cmyk) profile = nullptr;
  ImageMetadata metadata;
  if (profile != nullptr) metadata.iccProfile = profile->bytes();
  JpegApp1Data app1 = savedApp1Data(info);
  // A damaged EXIF block is dropped, like a damaged profile.
  if (ExifBlock::open(app1.exif)) metadata.exif = std::move(app1.exif);
  metadata.xmp = std::move(app1.xmp);

  Bitmap bitmap;
  bitmap.setPixelFormat(quantize ? PixelFormat::Format8Bit : PixelFormat::Format24Bit);
  bitmap.setMetadata(shareMetadata(std::move(metadata)));
  const int bits = bitmap.bitsPerPixel();
  // Check the size before libjpeg sets up its buffers for it.
  if (static_cast<std::uint64_t>(Bitmap::strideFor(info.image_width, bits)) * info.image_height >
      kMaxPixelBytes)
    throw OutOfMemoryError();

  decompressor.run([&] { jpeg_start_decompress(&info); });
  const int expectedComponents = quantize ? 1 : cmyk ? 4 : 3;
  if (info.output_components != expectedComponents ||
      (quantize && info.out_color_components != 1 && info.out_color_components != 3))
    throw JpegError(JERR_CONVERSION_NOTIMPL);
  const int width = static_cast<int>(info.output_width);
  const int height = static_cast<int>(info.output_height);
  // Every row is written below, padding included, so the block is not filled first.
  bitmap.setSizeForOverwrite(width, height);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * (quantize ? 1 : 3);
  const std::size_t padding = static_cast<std::size_t>(bitmap.stride()) - rowBytes;

  if (quantize) {
    Palette palette(static_cast<std::size_t>(info.actual_number_of_colors));
    for (std::size_t i = 0; i < palette.size(); ++i) {
      if (info.out_color_components == 1) {
        const std::uint8_t grey = info.colormap[0][i];
        palette[i] = {grey, grey, grey};
      } else {
        palette[i] = {info.colormap[0][i], info.colormap[1][i], info.colormap[2][i]};
      }
    }
    bitmap.setPalette(std::move(palette));
  }

  std::vector<JSAMPLE> inkRow(cmyk ? static_cast<std::size_t>(width) * 4 : 0);
  const bool inverted = info.saw_Adobe_marker != FALSE;
  std::uint8_t* const topRow = bitmap.row(0);
  const std::ptrdiff_t stride = bitmap.stride();
  // Reads rows from the decompressor's next one up to `end`; returns the row
  // it reached.
  auto readRows = [&](Decompressor& from, int end) {
    jpeg_decompress_struct& in = from.info();
    while (static_cast<int>(in.output_scanline) < end) {
      std::uint8_t* out = topRow - static_cast<std::ptrdiff_t>(in.output_scanline) * stride;
      JSAMPROW target = cmyk ? inkRow.data() : out;
      JDIMENSION got = 0;
      from.run([&] { got = jpeg_read_scanlines(&in, &target, 1); });
      if (got == 0) break;
      if (padding > 0) std::memset(out + rowBytes, 0, padding);
      if (inkTransform != nullptr) {
        // The transform takes 0 as no ink.
        if (inverted) {
          for (JSAMPLE& ink : inkRow) ink = static_cast<JSAMPLE>(255 - ink);
        }
        inkTransform->apply(inkRow.data(), out, width);
      } else if (cmyk) {
        for (int x = 0; x < width; ++x) {
          const JSAMPLE* ink = inkRow.data() + 4 * x;
          out[3 * x] = inkToLight(ink[2], ink[3], inverted);
          out[3 * x + 1] = inkToLight(ink[1], ink[3], inverted);
          out[3 * x + 2] = inkToLight(ink[0], ink[3], inverted);
        }
      }
    }
    return static_cast<int>(in.output_scanline);
  };
  // A source that never suspends gives every row; should one be missing, it
  // is white rather than undefined.
  auto whiten = [&](int from, int to) {
    if (from >= to) return;
    bitmap.canvas().fillRect({0, from, width, to}, kWhite);
    for (int y = from; y < to && padding > 0; ++y)
      std::memset(bitmap.row(y) + rowBytes, 0, padding);
  };

  // A large colour picture in one scan is decoded in two parts at once: the
  // top rows by this decompressor, the rest by a second one that skips to
  // them. Skipping still decodes the entropy-coded data (only the transform,
  // upsampling and colour conversion are saved), so the top part is the
  // larger one. The rows are those one decompressor gives.
  ThreadPool& pool = ThreadPool::shared();
  if (!quantize && !cmyk && scaleDenominator == 1 && !jpeg_has_multiple_scans(&info) &&
      height >= parallelFromRows && pool.threadCount() > 1) {
    const int rowGroup = info.max_v_samp_factor * info.min_DCT_scaled_size;
    const int split = std::max(rowGroup, height * 7 / 10 / rowGroup * rowGroup);
    if (split < height) {
      int topReached = 0;
      int restReached = height;
      pool.run(2, [&](int task, int) {
        if (task == 0) {
          topReached = readRows(decompressor, split);
          return;
        }
        Decompressor rest(data);
        jpeg_decompress_struct& restInfo = rest.info();
        rest.run([&] { jpeg_read_header(&restInfo, TRUE); });
        restInfo.scale_num = 1;
        restInfo.scale_denom = 1;
        restInfo.do_block_smoothing = TRUE;
        restInfo.out_color_space = info.out_color_space;
        rest.run([&] { jpeg_start_decompress(&restInfo); });
        if (restInfo.output_width != info.output_width ||
            restInfo.output_height != info.output_height ||
            restInfo.output_components != info.output_components)
          throw JpegError(JERR_CONVERSION_NOTIMPL);
        rest.run([&] { jpeg_skip_scanlines(&restInfo, static_cast<JDIMENSION>(split)); });
        restReached = static_cast<int>(restInfo.output_scanline);
        if (restReached != split) return;
        restReached = readRows(rest, height);
        rest.run([&] { jpeg_finish_decompress(&restInfo); });
      });
      whiten(topReached, split);
      whiten(std::max(restReached, split), height);
      return bitmap;
    }
  }

  whiten(readRows(decompressor, height), height);
  decompressor.run([&] { jpeg_finish_decompress(&info); });
  return bitmap;
}

}  // namespace

Bitmap readJpegData(std::span<const std::uint8_t> data, bool quantizedOutput,
                    Orientation* orientation, int parallelFromRows) {
  return decodeJpeg(data, quantizedOutput, orientation, parallelFromRows, 1);
}

Bitmap readJpegFile(const std::string& path, bool autoOrient) {
  const PixelMemory data = readFileBlock(path);
  Orientation orientation = Orientation::Upright;
  Bitmap bitmap = readJpegData({data.data(), data.size()}, kJpegQuantizedOutput,
                               autoOrient ? &orientation : nullptr);
  applyOrientation(bitmap, orientation);
  return bitmap;
}

ReducedPicture readReducedJpegFile(const std::string& path, bool autoOrient,
                                   const LeastExtent& least) {
  const PixelMemory data = readFileBlock(path);
  const std::span<const std::uint8_t> bytes(data.data(), data.size());
  ReducedPicture reduced;
  Orientation orientation = Orientation::Upright;
  {
    Decompressor decompressor(bytes);
    jpeg_decompress_struct& info = decompressor.info();
    decompressor.run([&] { jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF); });
    decompressor.run([&] { jpeg_read_header(&info, TRUE); });
    checkPixelLimit(info.image_width, info.image_height);
    if (autoOrient) orientation = savedOrientation(info);
    reduced.full = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  }
  const bool across =
      orientation == Orientation::Transposed || orientation == Orientation::TurnedLeft ||
      orientation == Orientation::Transversed || orientation == Orientation::TurnedRight;
  if (across) std::swap(reduced.full.width, reduced.full.height);
  const PixelExtent wanted = least(reduced.full);
  // libjpeg rounds a scaled extent up.
  const auto covers = [&](int denominator) {
    return (reduced.full.width + denominator - 1) / denominator >= wanted.width &&
           (reduced.full.height + denominator - 1) / denominator >= wanted.height;
  };
  for (const unsigned denominator : {8u, 4u, 2u}) {
    if (!covers(static_cast<int>(denominator))) continue;
    reduced.picture =
        decodeJpeg(bytes, kJpegQuantizedOutput, nullptr, kJpegParallelRows, denominator);
    applyOrientation(reduced.picture, orientation);
    break;
  }
  return reduced;
}

}  // namespace pixmend
