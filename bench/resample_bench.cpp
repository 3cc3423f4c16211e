// Times the resampling engines on photo-like images, resize only.
//
//   resample_bench [--runs N] [--cpu-time] [--save-sources DIR]
//
// Prints one line per case: the case name and the median milliseconds on one
// thread and on two (wall time; --cpu-time takes the process's processor
// time instead, which on a busy machine shows the work and not the waiting). --save-sources writes the source images as BMP files for
// the peer script (bench/resample_peers.py).
#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "resample/bilinear_resize.h"
#include "resample/filtered_resample.h"
#include "resample/filters.h"
#include "resample/thread_pool.h"

namespace {

using pixmend::Bitmap;
using pixmend::PixelFormat;

// Smooth shading, a few edges and fine grain: the mix a photograph has, so
// that no engine profits from flat colour.
Bitmap photoLike(int width, int height, std::uint32_t seed) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> grain(-12, 12);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.row(y);
    const double v = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double wave = std::sin(u * 37.0 + v * 11.0) * std::cos(v * 23.0 - u * 5.0);
      const bool edge = std::fmod(u * 7.0 + v * 3.0, 1.0) < 0.5;
      for (int k = 0; k < 3; ++k) {
        double level = 128.0 + 80.0 * wave * (k + 1) / 3.0 + (edge ? 30.0 : -30.0) + 40.0 * (u - v) * (k - 1);
        level += grain(random);
        row[3 * x + k] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
      }
    }
  }
  return bitmap;
}

struct Case {
  const char* name;
  int sourceWidth;
  int sourceHeight;
  int width;
  int height;
  int mode;  // 0 bilinear area average, 1 Mitchell, 2 Lanczos3
};

const Case kCases[] = {
    {"6000x4000->1500x1000 lanczos3", 6000, 4000, 1500, 1000, 2},
    {"6000x4000->1500x1000 mitchell", 6000, 4000, 1500, 1000, 1},
    {"6000x4000->1500x1000 area", 6000, 4000, 1500, 1000, 0},
    {"1600x1200->408x306 area", 1600, 1200, 408, 306, 0},
    {"1500x1000->6000x4000 lanczos3", 1500, 1000, 6000, 4000, 2},
};

// Wall time, or with cpuTime the processor time of the whole process: on a
// machine that others share it shows the work done, not the waiting.
double now(bool cpuTime) {
  timespec t{};
  clock_gettime(cpuTime ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double medianMilliseconds(int runs, bool cpuTime, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double start = now(cpuTime);
    body();
    times.push_back(now(cpuTime) - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string saveDirectory;
  bool cpuTime = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--cpu-time") == 0) {
      cpuTime = true;
    } else if (std::strcmp(argv[i], "--save-sources") == 0 && i + 1 < argc) {
      saveDirectory = argv[++i];
    } else {
      std::fprintf(stderr, "usage: resample_bench [--runs N] [--cpu-time] [--save-sources DIR]\n");
      return 2;
    }
  }

  pixmend::ThreadPool& pool = pixmend::ThreadPool::shared();
  std::printf("%-32s %10s %10s %8s\n", "case", "1 thread", "2 threads", "speedup");
  for (const Case& c : kCases) {
    const Bitmap source = photoLike(c.sourceWidth, c.sourceHeight, 7);
    if (!saveDirectory.empty()) {
      source.writeBmpFile(saveDirectory + "/source_" + std::to_string(c.sourceWidth) + "x" +
                          std::to_string(c.sourceHeight) + ".bmp");
    }
    Bitmap destination;
    destination.setPixelFormat(PixelFormat::Format24Bit);
    destination.setSize(c.width, c.height);
    auto body = [&] {
      if (c.mode == 0) {
        const Bitmap result = pixmend::bilinearResize(source, c.width, c.height);
        if (result.width() != c.width) std::abort();
      } else {
        Bitmap input = source;
        const pixmend::FilterEntry& entry = pixmend::filterEntry(c.mode);
        pixmend::filteredResample(input, destination, entry.filter, entry.support);
      }
    };
    body();  // warm up: pages, pool threads
    double milliseconds[2] = {};
    for (int threads : {1, 2}) {
      pool.setThreadCount(threads);
      milliseconds[threads - 1] = medianMilliseconds(runs, cpuTime, body);
    }
    std::printf("%-32s %10.1f %10.1f %8.2f\n", c.name, milliseconds[0], milliseconds[1],
                milliseconds[0] / milliseconds[1]);
    std::fflush(stdout);
  }
  return 0;
}
