#include "formats/webp/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <memory>
#include <string>

#include "colour/colour_conversion.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_rows.h"

namespace pixmend {

namespace {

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

[[noreturn]] void failToAssemble(WebPMuxError error) {
  if (error == WEBP_MUX_MEMORY_ERROR) throw OutOfMemoryError();
  throw Error("WebP エラー #" + std::to_string(static_cast<int>(error)));
}

// The encoded picture in an extended file with ICCP, EXIF and XMP chunks;
// libwebpmux sets the header's flags for them.
std::vector<std::uint8_t> withChunks(const std::vector<std::uint8_t>& encoded,
                                     const std::vector<std::uint8_t>& profile,
                                     const ImageMetadata& metadata) {
  const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
  if (mux == nullptr) throw OutOfMemoryError();
  const WebPData picture{encoded.data(), encoded.size()};
  WebPMuxError status = WebPMuxSetImage(mux.get(), &picture, 0);
  const auto* xmp = reinterpret_cast<const std::uint8_t*>(metadata.xmp.data());
  const std::pair<const char*, WebPData> chunks[] = {
      {"ICCP", {profile.data(), profile.size()}},
      {"EXIF", {metadata.exif.data(), metadata.exif.size()}},
      {"XMP ", {xmp, metadata.xmp.size()}}};
  for (const auto& [name, payload] : chunks) {
    if (status == WEBP_MUX_OK && payload.size > 0)
      status = WebPMuxSetChunk(mux.get(), name, &payload, 0);
  }
  WebPData assembled{};
  const std::unique_ptr<WebPData, DataDeleter> owned(&assembled);
  if (status == WEBP_MUX_OK) status = WebPMuxAssemble(mux.get(), &assembled);
  if (status != WEBP_MUX_OK) failToAssemble(status);
  return std::vector<std::uint8_t>(assembled.bytes, assembled.bytes + assembled.size);
}

}  // namespace

std::vector<std::uint8_t> webpFileData(const Bitmap& source, int quality, bool lossless) {
  if (source.isEmpty() || source.width() > kWebpMaxExtent || source.height() > kWebpMaxExtent)
    fail(VP8_ENC_ERROR_BAD_DIMENSION);
  Bitmap bitmap = source;
  // WebP holds colour pixels: a profile of other colours gives way to sRGB.
  keepOnlyEmbeddableProfile(bitmap);
  const std::vector<std::uint8_t> profile = bitmap.iccProfile();
  WebPConfig config;
  if (!WebPConfigInit(&config)) fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);
  config.lossless = lossless ? 1 : 0;
  // For lossless coding the quality is the effort, which stays at libwebp's
  // default.
  if (!lossless) config.quality = static_cast<float>(std::clamp(quality, 1, 100));
  if (!WebPValidateConfig(&config)) fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);

  WebPPicture pictureStorage;
  if (!WebPPictureInit(&pictureStorage)) fail(VP8_ENC_ERROR_INVALID_CONFIGURATION);
  pictureStorage.use_argb = 1;
  pictureStorage.width = bitmap.width();
  pictureStorage.height = bitmap.height();
  if (!WebPPictureAlloc(&pictureStorage)) fail(VP8_ENC_ERROR_OUT_OF_MEMORY);
  const std::unique_ptr<WebPPicture, PictureDeleter> picture(&pictureStorage);

  // Every layout reaches libwebp by its colours, row by row, with straight
  // alpha when it carries any (libwebp then codes an alpha plane); opaque
  // pictures give 255 and a file without alpha.
  const RowLayout layout = RowLayout::of(bitmap);
  const bool withAlpha = carriesAlpha(bitmap);
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    if (withAlpha) {
      decodeRowWithAlpha(bitmap.row(y), bitmap.width(), layout, bgra.data());
    } else {
      decodeRow(bitmap.row(y), bitmap.width(), layout, bgra.data());
    }
    std::uint32_t* out = picture->argb + static_cast<std::ptrdiff_t>(y) * picture->argb_stride;
    for (int x = 0; x < bitmap.width(); ++x) {
      const std::uint8_t* p = bgra.data() + 4 * x;
      const std::uint32_t alpha = withAlpha ? p[3] : 0xFF;
      out[x] = alpha << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
  }

  WebPMemoryWriter writerStorage;
  WebPMemoryWriterInit(&writerStorage);
  const std::unique_ptr<WebPMemoryWriter, MemoryWriterDeleter> writer(&writerStorage);
  picture->writer = WebPMemoryWrite;
  picture->custom_ptr = writer.get();
  if (!WebPEncode(&config, picture.get())) fail(picture->error_code);
  std::vector<std::uint8_t> encoded(writer->mem, writer->mem + writer->size);
  const SharedMetadata& metadata = bitmap.metadata();
  if (profile.empty() && (metadata == nullptr || (metadata->exif.empty() && metadata->xmp.empty())))
    return encoded;
  return withChunks(encoded, profile, *metadata);
}

void writeWebpFile(const Bitmap& bitmap, const std::string& path, int quality, bool lossless) {
  writeFileBytes(path, webpFileData(bitmap, quality, lossless));
}

}  // namespace pixmend
