/*
 * Applies a still-picture operation to an animation frame by frame: mapFrames takes each still
 * from stillFrame and reassembles the results, and resampledFrames passes resizing through it.
 */
#include "imageops/animation_ops.h"

#include <utility>
#include <vector>

#include "core/animation.h"
#include "resample/resample_bitmap.h"

namespace pixmend {

Bitmap mapFrames(const Bitmap& picture, const FrameOperation& op) {
  const SharedAnimation animation = picture.animation();
  if (animation == nullptr) return op(picture);
  std::vector<AnimationFrame> frames;
  frames.reserve(animation->frames.size());
  for (int i = 0; i < animation->frameCount(); ++i) {
    const AnimationFrame& frame = animation->frames[static_cast<std::size_t>(i)];
    frames.push_back({op(stillFrame(picture, i)), frame.delayMs});
  }
  return withAnimation(std::move(frames), animation->loopCount);
}

Bitmap resampledFrames(const Bitmap& picture, int mode, int width, int height) {
  return mapFrames(picture, [&](const Bitmap& frame) {
    // resampleBitmap works in place and frame is const, so it gets a copy.
    Bitmap resampled = frame;
    resampleBitmap(resampled, mode, width, height);
    return resampled;
  });
}

Bitmap stillFrame(const Bitmap& picture, int index) {
  // The first frame is the picture itself, metadata and all.
  Bitmap still = index == 0 ? picture : frameOf(picture, index);
  if (still.metadata() == nullptr) still.setMetadata(picture.metadata());
  // Index 0 copies the whole picture, animation included; left in, an op that itself calls
  // mapFrames would recurse without end.
  still.setAnimation(nullptr);
  return still;
}

}  // namespace pixmend
