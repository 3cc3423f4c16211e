// Plays a large animation the way the window does, through the player the
// window uses, and measures the processor time it takes: the frames fitted
// on the player's worker thread and the frame changes on the caller's, over
// a stretch of wall time. Showing a frame on the screen (the window's
// conversion to the screen's form and the paint) is not part of it.
//
// Usage: animation_play_bench [SECONDS [FRAMES [DELAY_MS [WIDTH HEIGHT]]]]
//   SECONDS   how long it plays, default 10
//   FRAMES    frames of 1920x1080, default 60
//   DELAY_MS  each frame's delay as the file gives it, default 40
//   WIDTH HEIGHT  the preview area, default the starting window's (560 x 324)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/animation.h"
#include "core/bitmap.h"
#include "workspace/animation_player.h"
#include "workspace/workspace.h"

namespace {

using Clock = std::chrono::steady_clock;
using pixmend::AnimationFrame;
using pixmend::AnimationPlayer;
using pixmend::Bitmap;

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A 24-bit frame whose diagonal bands move with the frame's index, so that
// no two frames are alike.
Bitmap bandedFrame(int width, int height, int index) {
  Bitmap frame;
  frame.setPixelFormat(pixmend::PixelFormat::Format24Bit);
  frame.setSize(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = frame.row(y);
    for (int x = 0; x < width; ++x) {
      const int band = (x + y + 8 * index) & 255;
      row[3 * x] = static_cast<std::uint8_t>(band);
      row[3 * x + 1] = static_cast<std::uint8_t>(255 - band);
      row[3 * x + 2] = static_cast<std::uint8_t>((x * 255) / width);
    }
  }
  return frame;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int frameCount = argc > 2 ? std::atoi(argv[2]) : 60;
  const int delayMs = argc > 3 ? std::atoi(argv[3]) : 40;
  const int previewWidth = argc > 5 ? std::atoi(argv[4]) : 560;
  const int previewHeight = argc > 5 ? std::atoi(argv[5]) : 324;
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1080;

  std::vector<AnimationFrame> frames;
  for (int i = 0; i < frameCount; ++i) frames.push_back({bandedFrame(kWidth, kHeight, i), delayMs});
  const Bitmap picture = pixmend::withAnimation(std::move(frames), 0);

  // The window's fit: the preview area, the default mode, enlarging as the
  // default zoom setting says.
  const pixmend::WorkspaceOptions options;
  const pixmend::FitRequest request{previewWidth, previewHeight, options.resampleMode,
                                    pixmend::viewFitTarget(options.zoom)};
  const Bitmap firstView = pixmend::fitAnimationFrame(picture, Bitmap(), request);
  std::printf("%d frames of %dx%d, %d ms each (shown %d ms), fitted to %dx%d; %d s of play\n",
              frameCount, kWidth, kHeight, delayMs, pixmend::shownDelayMs(delayMs),
              firstView.width(), firstView.height(), seconds);

  const Clock::time_point start = Clock::now();
  const auto nowMs = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  const double processorAtStart = processorSeconds();
  int shown = 0;
  int heldForFit = 0;
  std::int64_t latestMs = 0;
  {
    AnimationPlayer player(picture.animation(), firstView, request, 0);
    double processorAfterFirstPlay = -1;
    std::int64_t firstPlayEndMs = 0;
    while (nowMs() < seconds * 1000) {
      const std::optional<std::int64_t> next = player.nextChangeMs();
      if (next) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(*next));
      } else {
        // Held for a frame still being fitted; the window is told by
        // frameReady, the bench looks again shortly.
        ++heldForFit;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      const std::int64_t now = nowMs();
      if (next) latestMs = std::max(latestMs, now - *next);
      if (player.advance(now)) {
        ++shown;
        if (player.shownFrame() == 0 && processorAfterFirstPlay < 0) {
          processorAfterFirstPlay = processorSeconds();
          firstPlayEndMs = now;
        }
      }
    }
    const double wall = static_cast<double>(nowMs()) / 1000.0;
    const double used = processorSeconds() - processorAtStart;
    std::printf("frame changes: %d (%.1f a second); waits for a fit: %d; latest change %lld ms\n",
                shown, shown / wall, heldForFit, static_cast<long long>(latestMs));
    std::printf("processor: %.2f s over %.2f s of play = %.1f%% of one processor\n", used, wall,
                100.0 * used / wall);
    if (processorAfterFirstPlay >= 0) {
      const double firstWall = static_cast<double>(firstPlayEndMs) / 1000.0;
      const double first = processorAfterFirstPlay - processorAtStart;
      const double rest = used - first;
      std::printf("  first play (every frame fitted): %.2f s over %.2f s = %.1f%%\n", first,
                  firstWall, 100.0 * first / firstWall);
      std::printf("  later plays (frames kept fitted): %.2f s over %.2f s = %.1f%%\n", rest,
                  wall - firstWall, 100.0 * rest / std::max(wall - firstWall, 1e-9));
    }
  }
  return 0;
}
