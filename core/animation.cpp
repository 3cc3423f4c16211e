/*
 * Builds an animated picture from a list of frames and reads single frames, delays and memory use
 * back from it. withAnimation returns a copy of the first frame that points to a shared Animation
 * holding the whole list, and frameOf follows that pointer back. FramePixelBudget stands apart:
 * add takes a frame's size before its pixels are allocated.
 */
#include "core/animation.h"

#include <unordered_set>
#include <utility>

#include "core/error.h"
#include "core/pixel_limit.h"

namespace pixmend {

std::int64_t Animation::durationMs() const {
  std::int64_t total = 0;
  for (const AnimationFrame& frame : frames) total += frame.delayMs;
  return total;
}

std::size_t Animation::pixelBytes() const {
  std::unordered_set<const void*> counted;
  std::size_t bytes = 0;
  for (const AnimationFrame& frame : frames) {
    if (counted.insert(frame.picture.pixelBlockIdentity()).second) {
      bytes += frame.picture.pixelBytes();
    }
  }
  return bytes;
}

int shownDelayMs(int delayMs) { return delayMs < 20 ? 100 : delayMs; }

const Bitmap& frameOf(const Bitmap& picture, int index) {
  const SharedAnimation& animation = picture.animation();
  // Index 0 is answered by picture itself, which shares its pixels with frames[0].
  if (animation == nullptr || index <= 0 || index >= animation->frameCount()) return picture;
  return animation->frames[static_cast<std::size_t>(index)].picture;
}

Bitmap withAnimation(std::vector<AnimationFrame> frames, int loopCount) {
  if (frames.empty()) return {};
  Bitmap picture = frames.front().picture;
  picture.setAnimation(nullptr);
  if (frames.size() == 1) return picture;
  for (AnimationFrame& frame : frames) frame.picture.setAnimation(nullptr);
  auto animation = std::make_shared<Animation>();
  animation->frames = std::move(frames);
  animation->loopCount = loopCount;
  picture.setAnimation(std::move(animation));
  return picture;
}

void FramePixelBudget::add(std::int64_t width, std::int64_t height) {
  checkPixelLimit(width, height);
  const std::uint64_t pixels = static_cast<std::uint64_t>(width < 0 ? -width : width) *
                               static_cast<std::uint64_t>(height < 0 ? -height : height);
  // total_ stays within an unchanged maxPixels(), so this subtraction cannot wrap.
  if (pixels > maxPixels() - total_) throw OutOfMemoryError();
  total_ += pixels;
}

}  // namespace pixmend
