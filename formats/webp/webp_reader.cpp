#include "formats/webp/webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <vector>

#include "colour/colour_profile.h"
#include "core/alpha.h"
#include "core/animation.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "metadata/exif_block.h"

namespace pixmend {

namespace {

[[noreturn]] void fail(VP8StatusCode status) {
  if (status == VP8_STATUS_OUT_OF_MEMORY) throw OutOfMemoryError();
  if (status == VP8_STATUS_UNSUPPORTED_FEATURE)
    throw UnsupportedImageError(kUnsupportedWebpMessage);
  throw Error(kInvalidWebpMessage);
}

struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
struct DemuxerDeleter {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

// The row padding is not libwebp's to write; it is cleared so that a decoded
// bitmap holds no stale bytes.
void clearPadding(Bitmap& bitmap) {
  const std::size_t used = static_cast<std::size_t>(bitmap.width()) * (bitmap.bitsPerPixel() / 8);
  const std::size_t padding = static_cast<std::size_t>(bitmap.stride()) - used;
  if (padding == 0) return;
  for (int y = 0; y < bitmap.height(); ++y) std::memset(bitmap.row(y) + used, 0, padding);
}

// libwebp writes straight into the bitmap's block: the block's first row in
// memory is the bottom line, so the output is flipped.
void decodeStill(std::span<const std::uint8_t> data, Bitmap& bitmap) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) fail(VP8_STATUS_INVALID_PARAM);
  config.options.flip = 1;
  // Straight alpha, as the alpha layout holds it.
  config.output.colorspace =
      bitmap.pixelFormat() == PixelFormat::Format32BitAlpha ? MODE_BGRA : MODE_BGR;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = bitmap.row(bitmap.height() - 1);
  config.output.u.RGBA.stride = bitmap.stride();
  config.output.u.RGBA.size = static_cast<std::size_t>(bitmap.stride()) * bitmap.height();
  const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) fail(status);
}

// Every frame of an animation as it shows on the canvas, which libwebp's
// animation decoder composes (with straight alpha; the canvas starts
// transparent). The frames together are held to the pixel limit before any
// is decoded. A file that says it has no alpha gives frames in Format24Bit,
// as its first frame always read; with alpha, the frames stay in the alpha
// layout unless every one is opaque. A single frame gives a still, and so
// does firstOnly: the first frame alone.
Bitmap decodeAnimation(std::span<const std::uint8_t> data, bool hasAlpha, bool firstOnly = false) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) fail(VP8_STATUS_INVALID_PARAM);
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const WebPData stream{data.data(), data.size()};
  const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(
      WebPAnimDecoderNew(&stream, &options));
  if (decoder == nullptr) fail(VP8_STATUS_BITSTREAM_ERROR);
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) fail(VP8_STATUS_BITSTREAM_ERROR);
  if (info.frame_count == 0) fail(VP8_STATUS_BITSTREAM_ERROR);
  FramePixelBudget budget;
  for (std::uint32_t i = 0; i < info.frame_count; ++i)
    budget.add(info.canvas_width, info.canvas_height);

  const int width = static_cast<int>(info.canvas_width);
  const int height = static_cast<int>(info.canvas_height);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  std::vector<AnimationFrame> frames;
  int previousTimestamp = 0;
  bool opaque = true;
  while (WebPAnimDecoderHasMoreFrames(decoder.get()) && !(firstOnly && !frames.empty())) {
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
      fail(VP8_STATUS_BITSTREAM_ERROR);
    Bitmap picture;
    picture.setPixelFormat(hasAlpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit);
    picture.setSizeForOverwrite(width, height);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = canvas + static_cast<std::size_t>(y) * rowBytes;
      std::uint8_t* out = picture.row(y);
      if (hasAlpha) {
        std::memcpy(out, in, rowBytes);
      } else {
        for (int x = 0; x < width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
      }
    }
    clearPadding(picture);
    opaque = opaque && isFullyOpaque(picture);
    // Timestamps are when each frame ends.
    frames.push_back({std::move(picture), timestamp - previousTimestamp});
    previousTimestamp = timestamp;
  }
  if (frames.size() != (firstOnly ? 1 : info.frame_count)) fail(VP8_STATUS_BITSTREAM_ERROR);
  if (opaque)
    for (AnimationFrame& frame : frames) dropOpaqueAlpha(frame.picture);
  return withAnimation(std::move(frames), static_cast<int>(info.loop_count));
}

// The payload of the file's first chunk of this name; empty when it has none.
std::vector<std::uint8_t> chunkOf(const WebPDemuxer* demuxer, const char name[5]) {
  WebPChunkIterator chunk;
  if (!WebPDemuxGetChunk(demuxer, name, 1, &chunk)) return {};
  std::vector<std::uint8_t> payload(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
  WebPDemuxReleaseChunkIterator(&chunk);
  return payload;
}

// The ICCP, EXIF and XMP chunks. A profile is kept when it describes the
// colours decoded; a damaged profile or EXIF block is left out.
SharedMetadata metadataOf(std::span<const std::uint8_t> data) {
  const WebPData stream{data.data(), data.size()};
  const std::unique_ptr<WebPDemuxer, DemuxerDeleter> demuxer(WebPDemux(&stream));
  if (demuxer == nullptr) return nullptr;
  ImageMetadata metadata;
  std::vector<std::uint8_t> icc = chunkOf(demuxer.get(), "ICCP");
  const SharedProfile profile = ColourProfile::fromIcc(icc);
  if (profile != nullptr && profile->space() == ProfileSpace::Rgb)
    metadata.iccProfile = std::move(icc);
  std::vector<std::uint8_t> exif = chunkOf(demuxer.get(), "EXIF");
  // Some writers store the block with JPEG's prefix; the TIFF bytes follow it.
  static constexpr std::uint8_t kJpegExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
  if (exif.size() >= sizeof kJpegExifPrefix &&
      std::memcmp(exif.data(), kJpegExifPrefix, sizeof kJpegExifPrefix) == 0)
    exif.erase(exif.begin(), exif.begin() + sizeof kJpegExifPrefix);
  if (ExifBlock::open(exif)) metadata.exif = std::move(exif);
  const std::vector<std::uint8_t> xmp = chunkOf(demuxer.get(), "XMP ");
  metadata.xmp.assign(xmp.begin(), xmp.end());
  return shareMetadata(std::move(metadata));
}

}  // namespace

Bitmap readWebpData(std::span<const std::uint8_t> data) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
  if (status != VP8_STATUS_OK) fail(status);
  // For an animation these are the canvas's; every frame lies within it.
  checkPixelLimit(features.width, features.height);
  if (features.has_animation) {
    Bitmap animated = decodeAnimation(data, features.has_alpha != 0);
    animated.setMetadata(metadataOf(data));
    return animated;
  }
  Bitmap bitmap;
  // A file that says it has alpha decodes into the alpha layout; if every
  // pixel turns out opaque it reads as any opaque file does.
  bitmap.setPixelFormat(features.has_alpha ? PixelFormat::Format32BitAlpha
                                           : PixelFormat::Format24Bit);
  bitmap.setSizeForOverwrite(features.width, features.height);
  decodeStill(data, bitmap);
  clearPadding(bitmap);
  dropOpaqueAlpha(bitmap);
  bitmap.setMetadata(metadataOf(data));
  return bitmap;
}

Bitmap readWebpFile(const std::string& path) {
  const std::vector<std::uint8_t> data = readFileBytes(path);
  return readWebpData(data);
}

Bitmap readFirstWebpFrame(const std::string& path) {
  return readFirstWebpFrameData(readFileBytes(path));
}

Bitmap readFirstWebpFrameData(std::span<const std::uint8_t> data) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
  if (status != VP8_STATUS_OK) fail(status);
  if (!features.has_animation) return {};
  checkPixelLimit(features.width, features.height);
  return decodeAnimation(data, features.has_alpha != 0, true);
}

}  // namespace pixmend
