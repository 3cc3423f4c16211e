#include "formats/heif/heif_reader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "colour/colour_profile.h"
#include "core/alpha.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "core/premultiplied.h"
#include "formats/heif/heif_metadata.h"
#include "formats/heif/quiet_console.h"

namespace pixmend {

namespace {

struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// AV1 goes to libaom's decoder, which reports through libheif alone: dav1d,
// libheif's first choice, prints its complaints about a damaged stream on
// the console (libheif has no way to give it another logger), and leaked
// memory on one. libheif
// keeps its HEVC decoder for HEVC pictures, as no HEVC decoder has this name.
constexpr const char* kAv1Decoder = "aom";

void check(const heif_error& error) {
  if (error.code == heif_error_Ok) return;
  if (error.code == heif_error_Memory_allocation_error) throw OutOfMemoryError();
  std::string message = "HEIF エラー: ";
  message += error.message != nullptr ? error.message : "";
  // Some of libheif's descriptions run over several lines; ours is one.
  std::replace(message.begin(), message.end(), '\n', ' ');
  if (error.code == heif_error_Unsupported_filetype || error.code == heif_error_Unsupported_feature)
    throw UnsupportedImageError(message);
  throw Error(message);
}

}  // namespace

Bitmap readHeifData(std::span<const std::uint8_t> data) {
  const QuietConsole quiet;
  const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
  if (context == nullptr) throw OutOfMemoryError();
  // The data outlives the context, so libheif need not copy it.
  check(
      heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr));
  heif_image_handle* rawHandle = nullptr;
  check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
  const std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);

  // The coded size is what the decoder allocates; the shown size is the
  // result's. Both must be within the limit.
  checkPixelLimit(heif_image_handle_get_ispe_width(handle.get()),
                  heif_image_handle_get_ispe_height(handle.get()));
  checkPixelLimit(heif_image_handle_get_width(handle.get()),
                  heif_image_handle_get_height(handle.get()));

  const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
      heif_decoding_options_alloc());
  if (options == nullptr) throw OutOfMemoryError();
  if (options->version >= 4) options->decoder_id = kAv1Decoder;
  // A picture with an alpha plane is decoded with it, into the alpha layout.
  const bool withAlpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const int channels = withAlpha ? 4 : 3;
  heif_image* rawImage = nullptr;
  check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          options.get()));
  const std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  int sourceStride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &sourceStride);
  if (plane == nullptr || width <= 0 || height <= 0 || sourceStride < channels * width)
    check({heif_error_Decoder_plugin_error, heif_suberror_Unspecified, "no picture decoded"});
  checkPixelLimit(width, height);

  // The alpha layout holds straight alpha; a premultiplied file's colours
  // are divided back.
  const bool premultiplied = withAlpha && heif_image_is_premultiplied_alpha(image.get()) != 0;
  Bitmap bitmap;
  bitmap.setPixelFormat(withAlpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = plane + static_cast<std::ptrdiff_t>(y) * sourceStride;
    std::uint8_t* out = bitmap.row(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* pixel = in + channels * x;
      std::uint8_t* to = out + channels * x;
      to[0] = pixel[2];
      to[1] = pixel[1];
      to[2] = pixel[0];
      if (!withAlpha) continue;
      to[3] = pixel[3];
      if (premultiplied) {
        for (int c = 0; c < 3; ++c) to[c] = straightFromPremultiplied(to[c], pixel[3]);
      }
    }
  }
  dropOpaqueAlpha(bitmap);
  bitmap.setMetadata(heifMetadata(*handle));
  return bitmap;
}

Bitmap readHeifFile(const std::string& path) {
  const std::vector<std::uint8_t> data = readFileBytes(path);
  return readHeifData(data);
}

}  // namespace pixmend
