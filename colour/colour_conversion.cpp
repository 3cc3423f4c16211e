/*
 * Moves a bitmap's pixels from the profile it carries to another one and relabels it to match. The
 * source profile is settled first, with sRGB taken when there is none to use; then the palette or
 * the rows go through a ColourTransform, and the metadata is replaced last. The check for writers
 * takes the same path to sRGB when a picture's profile cannot be embedded.
 */
#include "colour/colour_conversion.h"

#include <algorithm>
#include <vector>

#include "colour/colour_transform.h"
#include "core/thread_pool.h"

namespace pixmend {
namespace {

// Rows a task of the pool converts.
constexpr int kRowsPerTask = 64;

// Changes a copy, as other holders may share the metadata object; null metadata starts from an
// empty one. An sRGB destination is stored as no profile at all.
SharedMetadata withProfile(const SharedMetadata& metadata, const SharedProfile& profile) {
  ImageMetadata changed = metadata ? *metadata : ImageMetadata{};
  changed.iccProfile = profile->isSrgb() ? std::vector<std::uint8_t>{} : profile->bytes();
  return shareMetadata(std::move(changed));
}

void convertPalette(Bitmap& bitmap, const SharedProfile& source, const SharedProfile& destination) {
  Palette palette = bitmap.palette();
  if (palette.empty()) return;
  std::vector<std::uint8_t> in;
  const bool grey = source->space() == ProfileSpace::Grey;
  for (const PaletteEntry& entry : palette) {
    if (grey) {
      in.push_back(entry.green);
    } else {
      in.insert(in.end(), {entry.blue, entry.green, entry.red});
    }
  }
  std::vector<std::uint8_t> out(palette.size() * 3);
  ColourTransform::between(source, destination, grey ? TransformLayout::Grey : TransformLayout::Bgr,
                           TransformLayout::Bgr)
      ->apply(in.data(), out.data(), static_cast<int>(palette.size()));
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // The transform wrote blue, green, red for each entry: entry 2 takes its blue, green and red
    // from bytes 6, 7 and 8. Alpha never went through it and comes from the old entry.
    palette[i] = {out[i * 3 + 2], out[i * 3 + 1], out[i * 3], palette[i].alpha};
  }
  bitmap.setPalette(std::move(palette));
}

// Needs 24 or 32 bits a pixel, which convertToProfile sees to. The transform is made before a row
// is written, so a failure there leaves the pixels alone.
void convertRows(Bitmap& bitmap, const SharedProfile& source, const SharedProfile& destination) {
  const bool wide = bitmap.bitsPerPixel() == 32;
  const bool grey = source->space() == ProfileSpace::Grey;
  const int bytes = wide ? 4 : 3;
  const TransformLayout layout = wide ? TransformLayout::Bgrx : TransformLayout::Bgr;
  const auto transform =
      ColourTransform::between(source, destination, grey ? TransformLayout::Grey : layout,
                               grey ? TransformLayout::Bgr : layout);
  const int width = bitmap.width();
  const int height = bitmap.height();
  // Make the rows writable once, before the threads share them.
  bitmap.row(0);
  ThreadPool& pool = ThreadPool::shared();
  // Rounds up: 130 rows give (130 + 63) / 64 = 3 tasks, for rows 0-63, 64-127 and 128-129.
  const int tasks = (height + kRowsPerTask - 1) / kRowsPerTask;
  std::vector<std::vector<std::uint8_t>> scratch(static_cast<std::size_t>(pool.threadCount()));
  pool.run(tasks, [&](int task, int thread) {
    std::vector<std::uint8_t>& buffer = scratch[static_cast<std::size_t>(thread)];
    // A grey row needs room for both sides of the transform: at width 100 the first 300 bytes take
    // the colours and the last 100 hold the levels.
    buffer.resize(static_cast<std::size_t>(width) * (grey ? 4 : bytes));
    std::uint8_t* greyLevels = buffer.data() + static_cast<std::size_t>(width) * 3;
    const int end = std::min(height, (task + 1) * kRowsPerTask);
    for (int y = task * kRowsPerTask; y < end; ++y) {
      std::uint8_t* row = bitmap.row(y);
      if (grey) {
        for (int x = 0; x < width; ++x) greyLevels[x] = row[x * bytes + 1];
        transform->apply(greyLevels, buffer.data(), width);
        for (int x = 0; x < width; ++x) {
          // Copies three bytes even when pixels are four wide, so the fourth byte of each keeps
          // its value.
          std::copy_n(buffer.data() + x * 3, 3, row + x * bytes);
        }
      } else {
        transform->apply(row, buffer.data(), width);
        std::copy_n(buffer.data(), static_cast<std::size_t>(width) * bytes, row);
      }
    }
  });
}

}  // namespace

SharedProfile profileToTransform(const Bitmap& bitmap) {
  const std::vector<std::uint8_t>& bytes = bitmap.iccProfile();
  if (bytes.empty()) return nullptr;
  SharedProfile profile = ColourProfile::fromIcc(bytes);
  // Pixels are RGB; a CMYK profile cannot describe them.
  if (profile == nullptr || profile->isSrgb() || profile->space() == ProfileSpace::Cmyk) {
    return nullptr;
  }
  return profile;
}

void convertToProfile(Bitmap& bitmap, const SharedProfile& destination) {
  SharedProfile source = profileToTransform(bitmap);
  if (source == nullptr) source = ColourProfile::srgb();
  const bool sameLevels = source->isSrgb() && destination->isSrgb();
  if (!sameLevels && !bitmap.isEmpty()) {
    if (isIndexed(bitmap.pixelFormat())) {
      convertPalette(bitmap, source, destination);
    } else {
      // A custom layout can also have 32 bits, so the depth alone does not show that the bytes are
      // in the order the transform reads.
      if (bitmap.pixelFormat() == PixelFormat::FormatCustom ||
          (bitmap.bitsPerPixel() != 24 && bitmap.bitsPerPixel() != 32)) {
        bitmap.setPixelFormat(PixelFormat::Format24Bit);
      }
      convertRows(bitmap, source, destination);
    }
  }
  // Comes after the pixels, because the source was read from the old profile and a transform that
  // throws must leave that label in place.
  if (!bitmap.iccProfile().empty() || !destination->isSrgb()) {
    bitmap.setMetadata(withProfile(bitmap.metadata(), destination));
  }
}

void convertToSrgb(Bitmap& bitmap) { convertToProfile(bitmap, ColourProfile::srgb()); }

bool isEmbeddableRgbProfile(std::span<const std::uint8_t> profile, std::size_t largestProfile) {
  if (profile.size() > largestProfile) return false;
  const SharedProfile opened = ColourProfile::fromIcc(profile);
  return opened != nullptr && opened->space() == ProfileSpace::Rgb;
}

void keepOnlyEmbeddableProfile(Bitmap& picture, std::size_t largestProfile) {
  const std::vector<std::uint8_t>& profile = picture.iccProfile();
  // A profile that does not open, or a CMYK one, makes convertToProfile take the source as sRGB:
  // the pixels stay and only the profile goes. A grey or oversized one gets a real conversion
  // unless it already counts as sRGB.
  if (!profile.empty() && !isEmbeddableRgbProfile(profile, largestProfile)) {
    convertToSrgb(picture);
  }
}

}  // namespace pixmend
