#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

// One frame of an animation: the whole canvas as it shows while the frame
// is on screen (the frames before it composited under it), and how long it
// stays, as the file gives it.
struct AnimationFrame {
  Bitmap picture;  // carries no animation of its own
  int delayMs = 0;
};

// The frames of an animated picture. The picture that carries it is its
// first frame, so a program or a writer that knows nothing of animation
// sees that frame as a still, as before.
struct Animation {
  // Two or more, each the size of the canvas; the first shares its pixels
  // with the picture that carries the animation.
  std::vector<AnimationFrame> frames;
  // How many times it plays; 0 for ever.
  int loopCount = 0;

  int frameCount() const { return static_cast<int>(frames.size()); }
  // The sum of the frames' delays.
  std::int64_t durationMs() const;
  // The pixel bytes of every frame, a block shared by frames counted once.
  std::size_t pixelBytes() const;
};

// The delay a player shows a frame for: a delay under 20 ms, which files
// made for browsers rely on being stretched, as 100 ms.
int shownDelayMs(int delayMs);

// The picture of frame index of picture's animation; picture itself for a
// still, whatever the index.
const Bitmap& frameOf(const Bitmap& picture, int index);

// picture with its animation, frames[0] being picture's own pixels; a
// single frame makes a still.
Bitmap withAnimation(std::vector<AnimationFrame> frames, int loopCount);

// Adds up the pixels of the frames of one file as a reader meets them, so
// that a file declaring many large frames is refused before memory is taken
// for them: the sum is held to the same limit as one picture.
class FramePixelBudget {
 public:
  // Throws OutOfMemoryError when width x height more would take the sum
  // over maxPixels().
  void add(std::int64_t width, std::int64_t height);
  std::uint64_t total() const { return total_; }

 private:
  std::uint64_t total_ = 0;
};

}  // namespace pixmend
