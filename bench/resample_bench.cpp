// Times the resampling engines on photo-like images, resize only.
//
//   resample_bench [--runs N] [--cpu-time] [--per-cpu] [--case TEXT] [--save-sources DIR]
//
// Prints two lines per case: the case name and the median milliseconds on one
// thread and on two, for the 24-bit picture and then for the same picture
// with soft-edged alpha ("+alpha"), whose line ends with its times divided by
// the 24-bit ones (one thread / two threads). The runs of the variants take turns, so that a change
// in the machine's speed during the run falls on all of them alike. Wall time;
// --cpu-time takes the process's processor time instead, which on a busy
// machine shows the work and not the waiting. --per-cpu adds one thread
// held on each of the first two processors: on a virtual machine these need
// not be equally fast, and two threads can at best do the sum of their
// work, which the "ideal" column gives. --case runs only the cases whose
// name contains TEXT, for a profiler. --save-sources writes the source
// images as BMP files for the peer script (bench/resample_peers.py).
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/thread_pool.h"
#include "formats/bmp/bmp_writer.h"
#include "resample/bilinear_resize.h"
#include "resample/filtered_resample.h"
#include "resample/filters.h"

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
        double level =
            128.0 + 80.0 * wave * (k + 1) / 3.0 + (edge ? 30.0 : -30.0) + 40.0 * (u - v) * (k - 1);
        level += grain(random);
        row[3 * x + k] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
      }
    }
  }
  return bitmap;
}

// The picture in the alpha layout with discs of soft edges: about a third
// fully transparent (its colour kept, hidden), a third opaque, the rest in
// between, so that the engines meet every kind of alpha.
Bitmap withSoftAlpha(const Bitmap& picture) {
  Bitmap bitmap = picture;
  bitmap.setPixelFormat(PixelFormat::Format32BitAlpha);
  const double cell = std::max(picture.width(), picture.height()) / 6.0;
  for (int y = 0; y < bitmap.height(); ++y) {
    std::uint8_t* row = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x) {
      const double dx = std::fmod(x, cell) / cell - 0.5;
      const double dy = std::fmod(y, cell) / cell - 0.5;
      const double distance = std::sqrt(dx * dx + dy * dy);
      row[4 * x + 3] = static_cast<std::uint8_t>(std::clamp((0.5 - distance) * 1200.0, 0.0, 255.0));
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

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double milliseconds(bool cpuTime, const std::function<void()>& body) {
  const double start = now(cpuTime);
  body();
  return now(cpuTime) - start;
}

// The first two processors the process may run on, or none.
std::vector<int> firstTwoProcessors(const cpu_set_t& allowed) {
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE && processors.size() < 2; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) processors.push_back(cpu);
  }
  if (processors.size() < 2) processors.clear();
  return processors;
}

void holdOn(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string saveDirectory;
  bool cpuTime = false;
  bool perCpu = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--cpu-time") == 0) {
      cpuTime = true;
    } else if (std::strcmp(argv[i], "--per-cpu") == 0) {
      perCpu = true;
    } else if (std::strcmp(argv[i], "--case") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--save-sources") == 0 && i + 1 < argc) {
      saveDirectory = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: resample_bench [--runs N] [--cpu-time] [--per-cpu] [--case TEXT] "
                   "[--save-sources DIR]\n");
      return 2;
    }
  }

  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  const std::vector<int> processors = perCpu ? firstTwoProcessors(allowed) : std::vector<int>{};
  if (perCpu && processors.empty()) std::fprintf(stderr, "--per-cpu: fewer than two processors\n");

  pixmend::ThreadPool& pool = pixmend::ThreadPool::shared();
  std::printf("%-38s %10s %10s %8s %12s", "case", "1 thread", "2 threads", "speedup", "vs 24-bit");
  for (const int cpu : processors) std::printf(" %9s%-2d", "1 on cpu ", cpu);
  if (!processors.empty()) std::printf(" %8s %10s", "ideal 2", "efficiency");
  std::printf("\n");
  for (const Case& c : kCases) {
    if (std::string(c.name).find(only) == std::string::npos) continue;
    const Bitmap opaque = photoLike(c.sourceWidth, c.sourceHeight, 7);
    if (!saveDirectory.empty()) {
      writeBmpFile(opaque, saveDirectory + "/source_" + std::to_string(c.sourceWidth) + "x" +
                               std::to_string(c.sourceHeight) + ".bmp");
    }
    const Bitmap sources[] = {opaque, withSoftAlpha(opaque)};
    Bitmap destinations[2];
    for (int picture = 0; picture < 2; ++picture) {
      destinations[picture].setPixelFormat(sources[picture].pixelFormat());
      destinations[picture].setSize(c.width, c.height);
    }
    auto body = [&](int picture) {
      const Bitmap& source = sources[picture];
      if (c.mode == 0) {
        const Bitmap result = pixmend::bilinearResize(source, c.width, c.height);
        if (result.width() != c.width) std::abort();
      } else {
        Bitmap input = source;
        Bitmap& destination = destinations[picture];
        const pixmend::FilterEntry& entry = pixmend::filterEntry(c.mode);
        pixmend::filteredResample(input, destination, entry.filter, entry.support);
      }
    };
    for (int picture = 0; picture < 2; ++picture) body(picture);  // warm up: pages, pool threads
    // Per picture: variant 0 one thread, 1 two threads, then one thread on
    // each processor.
    std::vector<std::vector<double>> times[2];
    for (auto& t : times) t.resize(2 + processors.size());
    for (int run = 0; run < runs; ++run) {
      for (std::size_t variant = 0; variant < times[0].size(); ++variant) {
        for (int picture = 0; picture < 2; ++picture) {
          pool.setThreadCount(variant == 1 ? 2 : 1);
          if (variant >= 2) holdOn(processors[variant - 2]);
          times[picture][variant].push_back(milliseconds(cpuTime, [&] { body(picture); }));
          if (variant >= 2) sched_setaffinity(0, sizeof allowed, &allowed);
        }
      }
    }
    for (int picture = 0; picture < 2; ++picture) {
      const double one = median(times[picture][0]);
      const double two = median(times[picture][1]);
      const std::string name = std::string(c.name) + (picture == 1 ? " +alpha" : "");
      std::printf("%-38s %10.1f %10.1f %8.2f", name.c_str(), one, two, one / two);
      if (picture == 1) {
        std::printf(" %5.2f / %4.2f", one / median(times[0][0]), two / median(times[0][1]));
      } else {
        std::printf(" %12s", "");
      }
      if (!processors.empty()) {
        const double first = median(times[picture][2]);
        const double second = median(times[picture][3]);
        const double ideal = 1.0 / (1.0 / first + 1.0 / second);
        std::printf(" %11.1f %11.1f %8.1f %10.2f", first, second, ideal, ideal / two);
      }
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
