// Times the desktop program's hot path without the window: opening a
// 24-megapixel JPEG until its fitted view is ready, with a breakdown into
// reading the file, decoding it and the first fit, and switching between two
// such documents with the reduce-original option on (the first showing of each
// pays one full-size resample, later ones start from the reduced original).
//
// Usage: workspace_bench [MODE [JPEG [RUNS]]]
//   MODE  resample mode 0-4, default 0
//   JPEG  the photo to open (default: a generated 6000x4000 photo-like JPEG);
//         bench/workspace_peers.py times Pillow and libvips on the same file
//   RUNS  timed runs of each step, default 5; the best is printed beside the
//         first (the first run of a process also pays for fresh memory)

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/bitmap.h"
#include "core/file_io.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "resample/view_fitting.h"
#include "workspace/workspace.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of the whole process (every thread), in milliseconds: on a
// machine shared with other work it shows what a step costs when the wall
// clock cannot.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

class NoHost : public pixmend::WorkspaceHost {
 public:
  void beginBusy() override {}
  void endBusy() override {}
};

// A photo-like picture: smooth gradients with texture, not flat colour.
pixmend::Bitmap photo(int width, int height, int seed) {
  pixmend::Bitmap bitmap;
  bitmap.setPixelFormat(pixmend::PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(seed);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.row(y);
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = static_cast<int>(state & 31) - 16;
      const double wave = 60 * std::sin(x * 0.01 + seed) * std::cos(y * 0.013);
      row[3 * x] = static_cast<std::uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
      row[3 * x + 1] =
          static_cast<std::uint8_t>(std::clamp(128 + static_cast<int>(wave) + noise, 0, 255));
      row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
    }
  }
  return bitmap;
}

}  // namespace

// First and best of a series of timings, wall clock and processor time.
struct Timings {
  double first = -1;
  double best = 1e300;
  double firstCpu = -1;
  double bestCpu = 1e300;
  Clock::time_point start;
  double startCpu = 0;
  void begin() {
    startCpu = processCpuMs();
    start = Clock::now();
  }
  void end() {
    const double ms = msSince(start);
    const double cpu = processCpuMs() - startCpu;
    if (first < 0) {
      first = ms;
      firstCpu = cpu;
    }
    best = std::min(best, ms);
    bestCpu = std::min(bestCpu, cpu);
  }
  void print(const char* what) const {
    std::printf("  %-10s first %7.1f ms (cpu %7.1f)  best %7.1f ms (cpu %7.1f)\n", what, first,
                firstCpu, best, bestCpu);
  }
};

int main(int argc, char** argv) {
  const int mode = argc > 1 ? std::atoi(argv[1]) : 0;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  // The preview area of the window at its designed size.
  constexpr int kAreaWidth = 556;
  constexpr int kAreaHeight = 300;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "pixmend-workspace-bench";
  std::filesystem::create_directories(folder);
  const std::string first = argc > 2 ? std::string(argv[2]) : (folder / "first.jpg").string();
  const std::string second = (folder / "second.jpg").string();
  if (argc <= 2) pixmend::writeJpegFile(photo(6000, 4000, 1), first, 90, false);
  pixmend::writeJpegFile(photo(6000, 4000, 2), second, 90, false);

  NoHost host;
  Timings whole;
  int width = 0, height = 0, fittedWidth = 0, fittedHeight = 0;
  for (int run = 0; run < runs; ++run) {
    pixmend::Workspace workspace(host);
    workspace.setPreviewSize(kAreaWidth, kAreaHeight);
    workspace.options().resampleMode = mode;
    whole.begin();
    workspace.openFiles({first}, false);
    whole.end();
    width = workspace.documents().front().original.width();
    height = workspace.documents().front().original.height();
    fittedWidth = workspace.display().width();
    fittedHeight = workspace.display().height();
  }
  std::printf("open %dx%d JPEG and fit to %dx%d (mode %d) -> %dx%d\n", width, height, kAreaWidth,
              kAreaHeight, mode, fittedWidth, fittedHeight);
  whole.print("whole");

  // The same three steps one by one, each on its own.
  Timings read, decode, fit;
  for (int run = 0; run < runs; ++run) {
    read.begin();
    const pixmend::PixelMemory bytes = pixmend::readFileBlock(first);
    read.end();
    decode.begin();
    pixmend::Bitmap original = pixmend::readJpegData({bytes.data(), bytes.size()});
    decode.end();
    fit.begin();
    pixmend::fitToView(original, mode, kAreaWidth, kAreaHeight, false);
    fit.end();
  }
  read.print("read file");
  decode.print("decode");
  fit.print("first fit");

  pixmend::Workspace workspace(host);
  workspace.setPreviewSize(kAreaWidth, kAreaHeight);
  workspace.options().resampleMode = mode;
  workspace.options().reduceOriginal = true;
  workspace.openFiles({first, second}, false);
  for (int i = 0; i < 6; ++i) {
    const int index = (i + 1) % 2;
    const auto start = Clock::now();
    workspace.selectDocument(index);
    std::printf("switch to tab %d (reduce original on): %.2f ms, original now %dx%d\n", index,
                msSince(start),
                workspace.documents()[static_cast<std::size_t>(index)].original.width(),
                workspace.documents()[static_cast<std::size_t>(index)].original.height());
  }
  std::filesystem::remove_all(folder);
  return 0;
}
