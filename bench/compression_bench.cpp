// Times the lossless store of pictures that stay in memory while nothing
// shows them: compress and restore milliseconds, and the stored size against
// the pixel block, for a 24-megapixel photo and a picture of fitted-view size.
//
//   compression_bench [--runs N] [PHOTO...]
//
// Each line gives one picture at one thread count: the first run's times
// (fresh memory), the best of N runs' (memory the process has touched
// before, as in a long session), the processor time of all threads in the
// fastest run (which shows the work when other programs share the
// processors), and the stored size against the pixel block. Two kinds of made-up photo:
// "smooth" has a grain of +-2 on soft gradients, "grainy" a grain of +-12
// with edges, as a high-ISO shot; PHOTO files are read as they are.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/bitmap.h"
#include "core/compressed_picture.h"
#include "core/thread_pool.h"

namespace {

using pixmend::Bitmap;
using pixmend::CompressedPicture;
using pixmend::PixelFormat;

Bitmap photoLike(int width, int height, int grain, bool edges, std::uint32_t seed) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSizeForOverwrite(width, height);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-grain, grain);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.row(y);
    const double v = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double wave = std::sin(u * 7.0 + v * 3.0) * std::cos(v * 5.0 - u * 2.0);
      const bool edge = edges && std::fmod(u * 7.0 + v * 3.0, 1.0) < 0.5;
      for (int k = 0; k < 3; ++k) {
        const double level = 128.0 + 70.0 * wave * (k + 1) / 3.0 + (edge ? 25.0 : 0.0) +
                             30.0 * (u - v) * (k - 1) + noise(random);
        row[3 * x + k] = static_cast<std::uint8_t>(std::lround(std::clamp(level, 0.0, 255.0)));
      }
    }
    std::memset(row + 3 * width, 0, static_cast<std::size_t>(bitmap.stride() - 3 * width));
  }
  return bitmap;
}

// Wall and processor milliseconds since the clock was made.
class Clock {
 public:
  Clock() : wall_(std::chrono::steady_clock::now()), processor_(processorMilliseconds()) {}
  double wall() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_)
        .count();
  }
  double processor() const { return processorMilliseconds() - processor_; }

 private:
  static double processorMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  std::chrono::steady_clock::time_point wall_;
  double processor_;
};

struct Times {
  double compress = INFINITY;
  double restore = INFINITY;
  double compressProcessor = 0;
  double restoreProcessor = 0;
};

void measure(const std::string& name, const Bitmap& picture, int runs) {
  pixmend::ThreadPool& pool = pixmend::ThreadPool::shared();
  const int processors = pool.threadCount();
  for (int threads : {1, processors}) {
    pool.setThreadCount(threads);
    Times first, best;
    std::size_t stored = 0;
    for (int run = 0; run < runs; ++run) {
      Times times;
      const Clock packing;
      const CompressedPicture packed(picture);
      times.compress = packing.wall();
      times.compressProcessor = packing.processor();
      const Clock restoring;
      const Bitmap restored = packed.restore();
      times.restore = restoring.wall();
      times.restoreProcessor = restoring.processor();
      if (run == 0) {
        first = times;
        const auto want = picture.pixelBlock();
        const auto got = restored.pixelBlock();
        if (want.size() != got.size() || std::memcmp(want.data(), got.data(), want.size()) != 0) {
          std::fprintf(stderr, "%s: restored pixels differ\n", name.c_str());
          std::exit(1);
        }
      }
      if (times.compress < best.compress) {
        best.compress = times.compress;
        best.compressProcessor = times.compressProcessor;
      }
      if (times.restore < best.restore) {
        best.restore = times.restore;
        best.restoreProcessor = times.restoreProcessor;
      }
      stored = packed.byteSize();
    }
    std::printf("%-26s %d  %7.1f %7.1f  %7.1f %7.1f  %7.1f %7.1f  %5.3f\n", name.c_str(), threads,
                first.compress, first.restore, best.compress, best.restore, best.compressProcessor,
                best.restoreProcessor,
                static_cast<double>(stored) / static_cast<double>(picture.pixelBytes()));
    if (threads == processors) break;
  }
  pool.setThreadCount(processors);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> photos;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      photos.emplace_back(argv[i]);
    }
  }
  std::printf("%-26s %s %15s  %15s  %15s  %s\n", "", "", "first", "best", "processor", "");
  std::printf("%-26s %s  %7s %7s  %7s %7s  %7s %7s  %s\n", "picture (ms)", "threads", "pack",
              "back", "pack", "back", "pack", "back", "ratio");
  measure("smooth 6000x4000 24-bit", photoLike(6000, 4000, 2, false, 1), runs);
  measure("grainy 6000x4000 24-bit", photoLike(6000, 4000, 12, true, 2), runs);
  measure("smooth 1024x683 24-bit", photoLike(1024, 683, 2, false, 3), runs);
  measure("grainy 1024x683 24-bit", photoLike(1024, 683, 12, true, 4), runs);
  for (const std::string& path : photos) {
    char* arguments[] = {argv[0], const_cast<char*>(path.c_str())};
    const Bitmap photo = pixmend::bench::loadPhoto(2, arguments);
    measure(path.substr(path.find_last_of('/') + 1), photo, runs);
  }
  return 0;
}
