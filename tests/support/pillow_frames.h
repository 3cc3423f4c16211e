#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/bitmap.h"

namespace pixmend::test {

// An animation as Pillow, an independent reader, composites it: every frame
// as red, green, blue, alpha bytes (straight alpha), rows top to bottom.
// `read` is false when Pillow refused the file.
struct PillowFrames {
  bool read = false;
  int width = 0;
  int height = 0;
  // -1 when the file gives none.
  int loopCount = -1;
  std::vector<int> delaysMs;
  std::vector<std::vector<std::uint8_t>> frames;
};
PillowFrames decodeFramesWithPillow(const std::string& path);

// Writes the animated PNG and WebP samples of tools/animation_samples.py
// into folder; false when Pillow could not.
bool writeAnimationSamples(const std::filesystem::path& folder);

// Every frame of a picture (the picture itself for a still) as red, green,
// blue, alpha bytes.
std::vector<std::vector<std::uint8_t>> rgbaFrames(const Bitmap& picture);
// The delays of a picture's frames; empty for a still.
std::vector<int> frameDelays(const Bitmap& picture);

}  // namespace pixmend::test
