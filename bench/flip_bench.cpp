// Flips through a camera's folder of 24-megapixel photos the way a user does:
// a step to the next photo, a pause while looking at it, the next step. Times
// each step from the key to the fitted picture through the workspace, once as
// the window does it (the neighbours of the shown photo prepared on idle
// threads during the pause) and once reading every step cold, as before the
// neighbours were prepared; and cold opens of single photos, with and without
// a quick first picture from a reduced decode, taking turns.
//
// Usage: flip_bench [STEPS [PAUSE_MS [FOLDER]]]
//   STEPS     steps to the next photo, default 20
//   PAUSE_MS  the look at each photo before the next step, default 300
//   FOLDER    where the photos are made or reused (default: the memory
//             bench's folder in the temporary folder)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/camera_folder.h"
#include "formats/load_dispatch.h"
#include "resample/view_fitting.h"
#include "workspace/workspace.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPreviewWidth = 1024;
constexpr int kPreviewHeight = 683;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class Host : public pixmend::WorkspaceHost {
 public:
  Host(bool background, bool quick) : background_(background), quick_(quick) {}
  void beginBusy() override {}
  void endBusy() override {}
  bool readsInBackground() const override { return background_; }
  bool showsQuickPictures() const override { return quick_; }
  void showQuickPicture(const pixmend::Bitmap&) override {
    if (!firstPicture) firstPicture = Clock::now();
  }

  // When the quick picture of the command under way was shown.
  std::optional<Clock::time_point> firstPicture;

 private:
  bool background_;
  bool quick_;
};

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void flip(const std::filesystem::path& photos, int steps, int pauseMs, bool prepare) {
  Host host(prepare, prepare);
  pixmend::Workspace workspace(host);
  workspace.setPreviewSize(kPreviewWidth, kPreviewHeight);
  const std::string first = pixmend::bench::photoPath(photos, 1).string();
  const auto start = Clock::now();
  workspace.openFiles({first}, false);
  const double openMs = msSince(start);
  std::vector<double> stepMs;
  for (int i = 0; i < steps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    const auto step = Clock::now();
    if (!workspace.openNeighbour(1)) {
      std::fprintf(stderr, "step %d found no next photo\n", i + 1);
      std::exit(1);
    }
    stepMs.push_back(msSince(step));
  }
  if (prepare) workspace.waitForPreparedNeighbours();
  std::printf(
      "%-34s cold open %7.1f ms, step median %7.1f ms, 95th %7.1f ms, worst %7.1f ms, "
      "pictures held %5.0f MB\n",
      prepare ? "neighbours prepared (the window)" : "every step read cold (before)", openMs,
      percentile(stepMs, 0.5), percentile(stepMs, 0.95),
      *std::max_element(stepMs.begin(), stepMs.end()),
      static_cast<double>(workspace.memoryHeld()) / (1024.0 * 1024.0));
}

// Opens photos one at a time in a new window each, cold, and prints the
// medians of the time to the first picture and to the exact fit.
void coldOpens(const std::filesystem::path& photos, int count, bool quick,
               std::vector<double>& firstMs, std::vector<double>& exactMs) {
  for (int i = 0; i < count; ++i) {
    Host host(true, quick);
    pixmend::Workspace workspace(host);
    workspace.setPreviewSize(kPreviewWidth, kPreviewHeight);
    const auto start = Clock::now();
    workspace.openFiles({pixmend::bench::photoPath(photos, i + 1).string()}, false);
    const double exact = msSince(start);
    exactMs.push_back(exact);
    firstMs.push_back(
        host.firstPicture
            ? std::chrono::duration<double, std::milli>(*host.firstPicture - start).count()
            : exact);
  }
}

void compareColdOpens(const std::filesystem::path& photos, int count) {
  std::vector<double> first[2];
  std::vector<double> exact[2];
  // Taking turns, so that a busy moment of the machine falls on both.
  for (int round = 0; round < 3; ++round) {
    for (const bool quick : {false, true}) {
      coldOpens(photos, count, quick, first[quick], exact[quick]);
    }
  }
  std::printf("(the window paints quick pictures with %s: %u processors here)\n",
              "three processors or more", std::thread::hardware_concurrency());
  // What the first look costs with a processor of its own.
  std::vector<double> aloneMs;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    std::optional<pixmend::FitSize> size;
    pixmend::Bitmap quick =
        pixmend::readReducedImage(pixmend::bench::photoPath(photos, i + 1).string(), {},
                                  [&](pixmend::PixelExtent full) {
                                    size = pixmend::fitSize(full.width, full.height,
                                                            pixmend::FitTarget::Area, kPreviewWidth,
                                                            kPreviewHeight);
                                    return pixmend::PixelExtent{size->width, size->height};
                                  })
            .picture;
    pixmend::resampleBitmap(quick, 0, size->width, size->height);
    aloneMs.push_back(msSince(start));
  }
  std::printf("%-34s median %7.1f ms\n", "quick picture alone", percentile(aloneMs, 0.5));
  for (const bool quick : {false, true}) {
    std::printf("%-34s first picture median %7.1f ms, 95th %7.1f ms; exact fit median %7.1f ms\n",
                quick ? "cold open, quick picture first" : "cold open, exact fit only (before)",
                percentile(first[quick], 0.5), percentile(first[quick], 0.95),
                percentile(exact[quick], 0.5));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::atoi(argv[1]) : 20;
  const int pauseMs = argc > 2 ? std::atoi(argv[2]) : 300;
  const std::filesystem::path folder =
      argc > 3 ? std::filesystem::path(argv[3])
               : std::filesystem::temp_directory_path() / "pixmend-memory-bench";
  if (steps < 1 || pauseMs < 0) {
    std::fprintf(stderr, "usage: flip_bench [STEPS [PAUSE_MS [FOLDER]]]\n");
    return 2;
  }
  const std::filesystem::path photos = pixmend::bench::preparePhotos(folder, steps + 2);
  std::printf("%d steps through %dx%d JPEGs in %s, %d ms between steps, preview area %dx%d\n",
              steps, pixmend::bench::kPhotoWidth, pixmend::bench::kPhotoHeight,
              photos.string().c_str(), pauseMs, kPreviewWidth, kPreviewHeight);
  flip(photos, steps, pauseMs, false);
  flip(photos, steps, pauseMs, true);
  compareColdOpens(photos, std::min(steps + 2, 10));
  return 0;
}
