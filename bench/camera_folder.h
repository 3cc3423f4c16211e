#pragma once
// A camera's folder for the benches that open many photos: a few distinct
// 6000x4000 photo-like JPEGs at quality 90, made with our own writer, and
// hard-linked under as many names as asked for, so that a folder of any size
// is made in seconds and stays in the page cache.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "formats/jpeg/jpeg_writer.h"

namespace pixmend::bench {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kDistinctPhotos = 6;
constexpr int kJpegQuality = 90;

// A photo-like picture: smooth gradients with texture, not flat colour.
inline pixmend::Bitmap photo(int width, int height, int seed) {
  pixmend::Bitmap bitmap;
  bitmap.setPixelFormat(pixmend::PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(seed);
  std::vector<double> across(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) across[static_cast<std::size_t>(x)] = std::sin(x * 0.01 + seed);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.row(y);
    const double down = std::cos(y * 0.013 + seed * 0.5);
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = static_cast<int>(state & 31) - 16;
      const int wave = static_cast<int>(60 * across[static_cast<std::size_t>(x)] * down);
      row[3 * x] = static_cast<std::uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
      row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(128 + wave + noise, 0, 255));
      row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
    }
  }
  return bitmap;
}

// Photo number (from 1) of a folder preparePhotos made.
inline std::filesystem::path photoPath(const std::filesystem::path& photos, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "photo-%04d.jpg", number);
  return photos / name;
}

// Makes the distinct photos in folder/sources and links them under count
// names in folder/photos-COUNT (a folder holding only those), keeping what a
// run before made. Returns the photos' folder.
inline std::filesystem::path preparePhotos(const std::filesystem::path& folder, int count) {
  const std::filesystem::path sources = folder / "sources";
  const std::filesystem::path photos = folder / ("photos-" + std::to_string(count));
  std::filesystem::create_directories(sources);
  std::filesystem::create_directories(photos);
  const auto start = std::chrono::steady_clock::now();
  int made = 0;
  for (int seed = 1; seed <= kDistinctPhotos; ++seed) {
    const std::filesystem::path source = sources / ("source-" + std::to_string(seed) + ".jpg");
    if (std::filesystem::exists(source)) continue;
    const std::filesystem::path partial = source.string() + ".part";
    pixmend::writeJpegFile(photo(kPhotoWidth, kPhotoHeight, seed), partial.string(), kJpegQuality,
                           false);
    std::filesystem::rename(partial, source);
    ++made;
  }
  if (made > 0)
    std::printf("made %d distinct photos: %.0f ms\n", made,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
  for (int i = 1; i <= count; ++i) {
    const std::filesystem::path link = photoPath(photos, i);
    if (std::filesystem::exists(link)) continue;
    std::filesystem::create_hard_link(
        sources / ("source-" + std::to_string((i - 1) % kDistinctPhotos + 1) + ".jpg"), link);
  }
  return photos;
}

}  // namespace pixmend::bench
