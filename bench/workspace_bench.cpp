// Times the desktop program's hot path without the window: opening a
// 24-megapixel JPEG until its fitted view is ready, with a breakdown into
// reading the file, decoding it and the first fit, and switching between two
// such documents with the reduce-original option on (the first showing of each
// pays one full-size resample, later ones start from the reduced original).
// The view is ready when the fitted picture is in the screen's colours: for a
// photo in a colour profile of its own, the same photo tagged is timed too,
// its fitted picture converted to sRGB as the window does.
//
// Usage: workspace_bench [MODE [JPEG [RUNS [TAGGED]]]]
//   MODE    resample mode 0-4, default 0
//   JPEG    the photo to open (default: a generated 6000x4000 photo-like JPEG);
//           bench/workspace_peers.py times Pillow and libvips on the same file
//   RUNS    timed runs of each step, default 5; the best is printed beside the
//           first (the first run of a process also pays for fresh memory)
//   TAGGED  the same photo with an embedded colour profile (default, with the
//           generated photo: that photo written with the Adobe RGB profile of
//           the test data); none when JPEG is given alone

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "colour/colour_conversion.h"
#include "core/bitmap.h"
#include "core/file_io.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "resample/view_fitting.h"
#include "workspace/device_colours.h"
#include "workspace/workspace.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using pixmend::bench::processCpuMs;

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

namespace {

// The preview area of the window at its designed size.
constexpr int kAreaWidth = 556;
constexpr int kAreaHeight = 300;

struct Opened {
  int width = 0, height = 0, fittedWidth = 0, fittedHeight = 0;
  std::string profile;  // the description of the photo's colour profile, if it has one
  bool tagged = false;
};

// Opens path in a fresh workspace RUNS times until the fitted view is in the
// screen's colours (sRGB), timing the whole of it.
Opened timeOpening(const std::string& path, int mode, int runs, Timings& whole) {
  NoHost host;
  Opened opened;
  for (int run = 0; run < runs; ++run) {
    pixmend::Workspace workspace(host);
    workspace.setPreviewSize(kAreaWidth, kAreaHeight);
    workspace.options().resampleMode = mode;
    whole.begin();
    workspace.openFiles({path}, false);
    const pixmend::Bitmap shown = pixmend::inSrgbColours(workspace.display());
    whole.end();
    const pixmend::Bitmap& original = workspace.documents().front().original.picture();
    opened.width = original.width();
    opened.height = original.height();
    opened.fittedWidth = shown.width();
    opened.fittedHeight = shown.height();
    const pixmend::SharedProfile profile = pixmend::profileToTransform(original);
    opened.tagged = profile != nullptr;
    if (profile != nullptr) opened.profile = profile->description();
  }
  return opened;
}

// The steps of opening one by one, each on its own.
void timeSteps(const std::string& path, int mode, int runs, bool tagged) {
  Timings read, decode, fit, screen;
  for (int run = 0; run < runs; ++run) {
    read.begin();
    const pixmend::PixelMemory bytes = pixmend::readFileBlock(path);
    read.end();
    decode.begin();
    pixmend::Bitmap original = pixmend::readJpegData({bytes.data(), bytes.size()});
    decode.end();
    fit.begin();
    const pixmend::Fitted fitted =
        pixmend::fitToView(original, mode, kAreaWidth, kAreaHeight, false);
    fit.end();
    screen.begin();
    pixmend::inSrgbColours(fitted.image);
    screen.end();
  }
  read.print("read file");
  decode.print("decode");
  fit.print("first fit");
  if (tagged) screen.print("to screen");
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  const int mode = argc > 1 ? std::atoi(argv[1]) : 0;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "pixmend-workspace-bench";
  std::filesystem::create_directories(folder);
  const std::string first = argc > 2 ? std::string(argv[2]) : (folder / "first.jpg").string();
  const std::string second = (folder / "second.jpg").string();
  std::optional<std::string> tagged;
  if (argc > 4) tagged = argv[4];
  if (argc <= 2) {
    pixmend::Bitmap picture = photo(6000, 4000, 1);
    pixmend::writeJpegFile(picture, first, 90, false);
    // The same photo and coding, with the profile embedded by the writer.
    tagged = (folder / "first-tagged.jpg").string();
    picture.setMetadata(pixmend::shareMetadata(
        {fileBytes(std::string(PIXMEND_TESTDATA_DIR) + "/icc/colord/AdobeRGB1998.icc"), {}, {}}));
    pixmend::writeJpegFile(picture, *tagged, 90, false);
  }
  pixmend::writeJpegFile(photo(6000, 4000, 2), second, 90, false);

  Timings whole;
  const Opened opened = timeOpening(first, mode, runs, whole);
  std::printf("open %dx%d JPEG and fit to %dx%d (mode %d) -> %dx%d\n", opened.width, opened.height,
              kAreaWidth, kAreaHeight, mode, opened.fittedWidth, opened.fittedHeight);
  whole.print("whole");
  timeSteps(first, mode, runs, false);

  if (tagged) {
    Timings wholeTagged;
    const Opened withProfile = timeOpening(*tagged, mode, runs, wholeTagged);
    std::printf("open the same photo tagged (%s), fitted view converted to sRGB\n",
                withProfile.tagged ? withProfile.profile.c_str()
                                   : "no profile read: this build reads it as untagged");
    wholeTagged.print("whole");
    timeSteps(*tagged, mode, runs, withProfile.tagged);
    std::printf("  tagged / untagged, whole, best: %.3f (cpu %.3f)\n",
                wholeTagged.best / whole.best, wholeTagged.bestCpu / whole.bestCpu);
  }

  NoHost host;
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
