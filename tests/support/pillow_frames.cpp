/*
 * Decodes animations through a Pillow script and brings the program's own pictures into the same
 * form, so the two can be compared frame by frame. The script answers with one line of numbers
 * followed by raw RGBA bytes, and that line must agree with the amount of data before the result
 * counts as read.
 */
#include "support/pillow_frames.h"

#include <sstream>

#include "core/animation.h"
#include "support/test_support.h"

namespace pixmend::test {

PillowFrames decodeFramesWithPillow(const std::string& path) {
  const std::string script = std::string(PIXMEND_TEST_TOOLS_DIR) + "/pil_frames.py";
  const CommandResult oracle = runCommand("/usr/bin/python3 " + shellQuote(script) + " " +
                                          shellQuote(path) + " 2>/dev/null");
  PillowFrames result;
  const std::size_t newline = oracle.output.find('\n');
  if (oracle.status != 0 || newline == std::string::npos) return result;
  std::istringstream header(oracle.output.substr(0, newline));
  int count = 0;
  // A line "4 2 2 0 100 50" means 4 x 2 pixels, two frames, loop count 0 and delays of 100 and 50
  // ms; 64 bytes of pixels must follow.
  header >> result.width >> result.height >> count >> result.loopCount;
  for (int delay = 0; header >> delay;) result.delaysMs.push_back(delay);
  const std::size_t frameBytes =
      static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height) * 4;
  const std::size_t bytes = oracle.output.size() - newline - 1;
  // On a mismatch the size, loop count and delays may already be filled in, so callers have to
  // look at read first.
  if (count <= 0 || result.delaysMs.size() != static_cast<std::size_t>(count) ||
      bytes != frameBytes * static_cast<std::size_t>(count))
    return result;
  for (int i = 0; i < count; ++i) {
    // Frame i starts i whole frames after the newline: with 32 bytes a frame, frame 1 begins 32
    // bytes into the pixel data.
    const auto begin = oracle.output.begin() + static_cast<std::ptrdiff_t>(newline + 1) +
                       static_cast<std::ptrdiff_t>(frameBytes * static_cast<std::size_t>(i));
    result.frames.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(frameBytes));
  }
  result.read = true;
  return result;
}

bool writeAnimationSamples(const std::filesystem::path& folder) {
  const std::string script = std::string(PIXMEND_TEST_TOOLS_DIR) + "/animation_samples.py";
  return runCommand("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(folder.string()))
             .status == 0;
}

std::vector<std::vector<std::uint8_t>> rgbaFrames(const Bitmap& picture) {
  // A still counts as one frame here but has no delays below, so the two lists differ in length
  // for it.
  const int count = picture.isAnimated() ? picture.animation()->frameCount() : 1;
  std::vector<std::vector<std::uint8_t>> frames;
  for (int i = 0; i < count; ++i) frames.push_back(rgbaPixels(frameOf(picture, i)));
  return frames;
}

std::vector<int> frameDelays(const Bitmap& picture) {
  std::vector<int> delays;
  if (picture.isAnimated())
    for (const AnimationFrame& frame : picture.animation()->frames) delays.push_back(frame.delayMs);
  return delays;
}

}  // namespace pixmend::test
