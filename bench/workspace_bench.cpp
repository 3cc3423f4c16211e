// Times the desktop program's hot path without the window: opening a
// 24-megapixel JPEG until its fitted view is ready, and switching between two
// such documents with the reduce-original option on (the first showing of each
// pays one full-size resample, later ones start from the reduced original).
//
// Usage: workspace_bench [MODE]   (resample mode 0-4, default 0)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/bitmap.h"
#include "formats/jpeg/jpeg_writer.h"
#include "workspace/workspace.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class NoHost : public pixmend::WorkspaceHost {
 public:
  void beginBusy() override {}
  void endBusy() override {}
  void showError(const std::string& message) override {
    std::fprintf(stderr, "error: %s\n", message.c_str());
  }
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

int main(int argc, char** argv) {
  const int mode = argc > 1 ? std::atoi(argv[1]) : 0;
  // The preview area of the window at its designed size.
  constexpr int kAreaWidth = 556;
  constexpr int kAreaHeight = 300;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "pixmend-workspace-bench";
  std::filesystem::create_directories(folder);
  const std::string first = (folder / "first.jpg").string();
  const std::string second = (folder / "second.jpg").string();
  pixmend::writeJpegFile(photo(6000, 4000, 1), first, 90, false);
  pixmend::writeJpegFile(photo(6000, 4000, 2), second, 90, false);

  NoHost host;
  for (int run = 0; run < 3; ++run) {
    pixmend::Workspace workspace(host);
    workspace.setPreviewSize(kAreaWidth, kAreaHeight);
    workspace.options().resampleMode = mode;
    const auto start = Clock::now();
    workspace.openFiles({first}, false);
    std::printf("open 6000x4000 JPEG and fit to %dx%d (mode %d): %.1f ms -> %dx%d\n", kAreaWidth,
                kAreaHeight, mode, msSince(start), workspace.display().width(),
                workspace.display().height());
  }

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
