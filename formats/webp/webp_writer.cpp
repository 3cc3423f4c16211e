/*
 * Turns a bitmap into WebP bytes in memory and writes them to disk. webpFileData checks the size,
 * settles the colour profile on a copy and then takes one of two paths: a still goes through
 * WebPEncode into a memory writer, an animation through animationData and libwebp's animation
 * encoder. Both fill their pictures through pictureOf and fillPicture, so layouts are handled in
 * one place. The encoded stream is returned as it is unless there is a profile, EXIF or XMP to
 * add, when withChunks rebuilds it with the mux library. libwebp's failures leave as exceptions,
 * and the deleters release its buffers on the way out.
 */
#include "formats/webp/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "colour/colour_conversion.h"
#include "core/animation.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_rows.h"

namespace pixmend {

namespace {

// Frees the pixel buffers libwebp hangs on the picture, not the struct itself, which lives on the
// caller's stack. The writer and data deleters below work the same way, so a unique_ptr here holds
// the address of a local and must not use the default delete.
struct PictureDeleter {
  void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};
struct MemoryWriterDeleter {
  void operator()(WebPMemoryWriter* writer) const { WebPMemoryWriterClear(writer); }
};
struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};
struct DataDeleter {
  void operator()(WebPData* data) const { WebPDataClear(data); }
};

[[noreturn]] void fail(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      throw OutOfMemoryError();
    case VP8_ENC_ERROR_BAD_DIMENSION:
      throw Error("WebP で保存できる画像は 16383 x 16383 ピクセルまでです");
    default:
      throw Error("WebP エラー #" + std::to_string(static_cast<int>(error)));
  }
}

// The mux library has its own error codes, separate from the encoder's, so they need their own
// translation.
[[noreturn]] void failToAssemble(WebPMuxError error) {
  if (error == WEBP_MUX_MEMORY_ERROR) throw OutOfMemoryError();
  throw Error("WebP エラー #" + std::to_string(static_cast<int>(error)));
}

// The encoded picture in an extended file with ICCP, EXIF and XMP chunks;
// libwebpmux sets the header's flags for them. An animation's frames stay as
// libwebp's animation encoder assembled them.
std::vector<std::uint8_t> withChunks(const std::vector<std::uint8_t>& encoded,
                                     const std::vector<std::uint8_t>& profile,
                                     const ImageMetadata& metadata, bool animated) {
  // The final 0 in these mux calls means the bytes are borrowed, not copied. encoded, profile and
  // metadata must therefore stay alive and unchanged until WebPMuxAssemble has run.
  const WebPData picture{encoded.data(), encoded.size()};
  const std::unique_ptr<WebPMux, MuxDeleter> mux(animated ? WebPMuxCreate(&picture, 0)
                                                          : WebPMuxNew());
  if (mux == nullptr) throw OutOfMemoryError();
  WebPMuxError status = animated ? WEBP_MUX_OK : WebPMuxSetImage(mux.get(), &picture, 0);
  const auto* xmp = reinterpret_cast<const std::uint8_t*>(metadata.xmp.data());
  // Chunk names are exactly four characters, so XMP needs its trailing space.
  const std::pair<const char*, WebPData> chunks[] = {
      {"ICCP", {profile.data(), profile.size()}},
      {"EXIF", {metadata.exif.data(), metadata.exif.size()}},
      {"XMP ", {xmp, metadata.xmp.size()}}};
  // An empty payload adds no chunk, and after the first failure the remaining steps are skipped,
  // so status still holds that first error when it is tested below.
  for (const auto& [name, payload] : chunks) {
    if (status == WEBP_MUX_OK && payload.size > 0)
      status = WebPMuxSetChunk(mux.get(), name, &payload, 0);
  }
  // Zeroed before the owner takes it, so clearing it is harmless when assembly never ran.
  WebPData assembled{};
  const std::unique_ptr<WebPData, DataDeleter> owned(&assembled);
  if (status == WEBP_MUX_OK) status = WebPMuxAssemble(mux.get(), &assembled);
  if (status != WEBP_MUX_OK) failToAssemble(status);
  return std::vector<std::uint8_t>(assembled.bytes, assembled.bytes + assembled.size);
}

WebPConfig configFor(int quality, bool lossless) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);
  config.lossless = lossless ? 1 : 0;
  // For lossless coding the quality is the effort, which stays at libwebp's
  // default.
  if (!lossless) config.quality = static_cast<float>(std::clamp(quality, 1, 100));
  if (!WebPValidateConfig(&config)) fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);
  return config;
}

// Every layout reaches libwebp by its colours, row by row, with straight
// alpha when it carries any (libwebp then codes an alpha plane); opaque
// pictures give 255 and a file without alpha.
void fillPicture(const Bitmap& bitmap, WebPPicture& picture) {
  const RowLayout layout = RowLayout::of(bitmap);
  const bool withAlpha = carriesAlpha(bitmap);
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    if (withAlpha) {
      decodeRowWithAlpha(bitmap.row(y), bitmap.width(), layout, bgra.data());
    } else {
      decodeRow(bitmap.row(y), bitmap.width(), layout, bgra.data());
    }
    // argb_stride counts 32-bit pixels, not bytes, so it is added to the uint32_t pointer without
    // scaling.
    std::uint32_t* out = picture.argb + static_cast<std::ptrdiff_t>(y) * picture.argb_stride;
    for (int x = 0; x < bitmap.width(); ++x) {
      const std::uint8_t* p = bgra.data() + 4 * x;
      const std::uint32_t alpha = withAlpha ? p[3] : 0xFF;
      // Packs B, G, R, A bytes into one ARGB word: blue 10, green 20, red 30 and alpha 255 give
      // 0xFF1E140A.
      out[x] = alpha << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
  }
}

// storage belongs to the caller and must outlive the returned pointer, which only frees the
// buffers inside it.
std::unique_ptr<WebPPicture, PictureDeleter> pictureOf(const Bitmap& bitmap, WebPPicture& storage) {
  if (!WebPPictureInit(&storage)) fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);
  // Has to be set before WebPPictureAlloc, which then allocates the argb plane that fillPicture
  // writes; otherwise it would allocate YUV planes.
  storage.use_argb = 1;
  storage.width = bitmap.width();
  storage.height = bitmap.height();
  if (!WebPPictureAlloc(&storage)) fail(VP8_ENC_ERROR_OUT_OF_MEMORY);
  std::unique_ptr<WebPPicture, PictureDeleter> picture(&storage);
  fillPicture(bitmap, *picture);
  return picture;
}

struct AnimEncoderDeleter {
  void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

// WebP keeps a frame's duration in 24 bits.
constexpr int kLongestWebpDelay = (1 << 24) - 1;

// Every frame through libwebp's animation encoder, which codes each as the
// part that changed; frames that do not differ from the one before are
// joined into it, their delays added.
std::vector<std::uint8_t> animationData(const Bitmap& first, const WebPConfig& config) {
  // Needs an animated bitmap; the animation is dereferenced unchecked.
  const Animation& animation = *first.animation();
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);
  // A loop count of 0 means endless in WebP, so negative counts also loop for ever.
  options.anim_params.loop_count = std::max(0, animation.loopCount);
  const std::unique_ptr<WebPAnimEncoder, AnimEncoderDeleter> encoder(
      WebPAnimEncoderNew(first.width(), first.height(), &options));
  if (encoder == nullptr) throw OutOfMemoryError();
  int timestamp = 0;
  for (int i = 0; i < animation.frameCount(); ++i) {
    Bitmap frame = frameOf(first, i);
    if (frame.width() != first.width() || frame.height() != first.height())
      fail(VP8_ENC_ERROR_BAD_DIMENSION);
    // Each frame gets the first picture's metadata so that its pixels undergo the same profile
    // conversion and match the one profile embedded for the whole file.
    frame.setMetadata(first.metadata());
    keepOnlyEmbeddableProfile(frame);
    WebPPicture storage;
    const auto picture = pictureOf(frame, storage);
    // The timestamp is when the frame starts. Delays of 100 and 50 add frames at 0 and 100, and
    // the closing call below passes 150.
    if (!WebPAnimEncoderAdd(encoder.get(), picture.get(), timestamp, &config))
      fail(picture->error_code);
    const int delay =
        std::clamp(animation.frames[static_cast<std::size_t>(i)].delayMs, 0, kLongestWebpDelay);
    // Summed in 64 bits and capped at INT_MAX, so a long animation cannot overflow into a
    // timestamp earlier than the last.
    timestamp = static_cast<int>(std::min<std::int64_t>(std::int64_t{timestamp} + delay, INT_MAX));
  }
  // The null frame marks the end and gives the last frame its duration; it must come before
  // assembly.
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr))
    throw Error(std::string("WebP エラー: ") + WebPAnimEncoderGetError(encoder.get()));
  WebPData assembled{};
  const std::unique_ptr<WebPData, DataDeleter> owned(&assembled);
  if (!WebPAnimEncoderAssemble(encoder.get(), &assembled))
    throw Error(std::string("WebP エラー: ") + WebPAnimEncoderGetError(encoder.get()));
  return std::vector<std::uint8_t>(assembled.bytes, assembled.bytes + assembled.size);
}

}  // namespace

std::vector<std::uint8_t> webpFileData(const Bitmap& source, int quality, bool lossless) {
  if (source.isEmpty() || source.width() > kWebpMaxExtent || source.height() > kWebpMaxExtent)
    fail(VP8_ENC_ERROR_BAD_DIMENSION);
  Bitmap bitmap = source;
  // WebP holds colour pixels: a profile of other colours gives way to sRGB.
  keepOnlyEmbeddableProfile(bitmap);
  // Read after the conversion above, so a profile that was given up is not embedded.
  const std::vector<std::uint8_t> profile = bitmap.iccProfile();
  WebPConfig config = configFor(quality, lossless);
  std::vector<std::uint8_t> encoded;
  if (source.isAnimated()) {
    // Lossless frames keep the colours under clear pixels too, so every
    // frame reads back as it was.
    config.exact = lossless ? 1 : 0;
    // Takes source rather than bitmap, since animationData converts each frame itself.
    encoded = animationData(source, config);
  } else {
    WebPPicture pictureStorage;
    const auto picture = pictureOf(bitmap, pictureStorage);
    WebPMemoryWriter writerStorage;
    WebPMemoryWriterInit(&writerStorage);
    const std::unique_ptr<WebPMemoryWriter, MemoryWriterDeleter> writer(&writerStorage);
    // WebPMemoryWrite appends to whatever custom_ptr points at, so both must be set before
    // WebPEncode.
    picture->writer = WebPMemoryWrite;
    picture->custom_ptr = writer.get();
    if (!WebPEncode(&config, picture.get())) fail(picture->error_code);
    encoded.assign(writer->mem, writer->mem + writer->size);
  }
  const SharedMetadata& metadata = bitmap.metadata();
  // A non-empty profile must imply that metadata is set, because withChunks is handed *metadata.
  if (profile.empty() && (metadata == nullptr || (metadata->exif.empty() && metadata->xmp.empty())))
    return encoded;
  return withChunks(encoded, profile, *metadata, source.isAnimated());
}

void writeWebpFile(const Bitmap& bitmap, const std::string& path, int quality, bool lossless) {
  // Encoding finishes before writeFileBytes is called, so a failed encode leaves an existing file
  // at path untouched.
  writeFileBytes(path, webpFileData(bitmap, quality, lossless));
}

}  // namespace pixmend
