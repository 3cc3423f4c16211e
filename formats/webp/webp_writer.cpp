#include "formats/webp/webp_writer.h"

#include <webp/encode.h>

#include <algorithm>
#include <memory>
#include <string>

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

}  // namespace

std::vector<std::uint8_t> webpFileData(const Bitmap& bitmap, int quality, bool lossless) {
  if (bitmap.isEmpty() || bitmap.width() > kWebpMaxExtent || bitmap.height() > kWebpMaxExtent)
    fail(VP8_ENC_ERROR_BAD_DIMENSION);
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

  // Every layout reaches libwebp by its colours, row by row.
  const RowLayout layout = RowLayout::of(bitmap);
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    decodeRow(bitmap.row(y), bitmap.width(), layout, bgrx.data());
    std::uint32_t* out = picture->argb + static_cast<std::ptrdiff_t>(y) * picture->argb_stride;
    for (int x = 0; x < bitmap.width(); ++x) {
      const std::uint8_t* p = bgrx.data() + 4 * x;
      out[x] = 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
  }

  WebPMemoryWriter writerStorage;
  WebPMemoryWriterInit(&writerStorage);
  const std::unique_ptr<WebPMemoryWriter, MemoryWriterDeleter> writer(&writerStorage);
  picture->writer = WebPMemoryWrite;
  picture->custom_ptr = writer.get();
  if (!WebPEncode(&config, picture.get())) fail(picture->error_code);
  return std::vector<std::uint8_t>(writer->mem, writer->mem + writer->size);
}

void writeWebpFile(const Bitmap& bitmap, const std::string& path, int quality, bool lossless) {
  writeFileBytes(path, webpFileData(bitmap, quality, lossless));
}

}  // namespace pixmend
