// How soon an animation's first look shows against a still's: the first
// frame read alone and fitted, the whole animation read and every frame
// fitted, and a still of the same size read and fitted, each the best of
// some runs, taking turns.
//
// Usage: first_frame_bench ANIMATION STILL [RUNS [WIDTH HEIGHT]]
//   ANIMATION  an animated GIF or WebP
//   STILL      a still of the same size, in the same type
//   RUNS       default 5; WIDTH HEIGHT the view, default 560 x 315 (the
//              window's preview area at its first size)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "core/animation.h"
#include "imageops/animation_ops.h"
#include "resample/view_fitting.h"

int main(int argc, char** argv) {
  using namespace pixmend;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ANIMATION STILL [RUNS [WIDTH HEIGHT]]\n", argv[0]);
    return 2;
  }
  const std::string animation = argv[1];
  const std::string still = argv[2];
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  const int width = argc > 5 ? std::atoi(argv[4]) : 560;
  const int height = argc > 5 ? std::atoi(argv[5]) : 315;
  const auto fitted = [&](const Bitmap& picture) {
    return mapFrames(picture, [&](const Bitmap& frame) {
      return fitToView(frame, 0, width, height, false).image;
    });
  };
  try {
    double first = INFINITY, whole = INFINITY, alone = INFINITY;
    int frames = 0;
    for (int i = 0; i < runs; ++i) {
      first = std::min(first, bench::bestMilliseconds(1, [&] {
                         const Bitmap look = fitted(readFirstFrame(animation, {}));
                         if (look.isEmpty())
                           throw std::runtime_error(animation + " is not an animation");
                       }));
      whole = std::min(whole, bench::bestMilliseconds(1, [&] {
                         Bitmap picture;
                         readImage(animation, picture);
                         frames = picture.isAnimated() ? picture.animation()->frameCount() : 1;
                         fitted(picture);
                       }));
      alone = std::min(alone, bench::bestMilliseconds(1, [&] {
                         Bitmap picture;
                         readImage(still, picture);
                         fitted(picture);
                       }));
    }
    std::printf("view %dx%d, best of %d\n", width, height, runs);
    std::printf("still, read and fitted:                  %8.1f ms\n", alone);
    std::printf("animation's first frame, read and fitted: %7.1f ms\n", first);
    std::printf("animation of %d frames, read and fitted:  %7.1f ms\n", frames, whole);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
