// Opens a camera folder of 24-megapixel photos through the workspace under a
// memory budget, the way the window does it without the window: the first
// photo at once, the rest on worker threads. Prints the time to the first
// fitted picture and to the whole folder, the peak resident memory and what
// the documents hold, then the times of showing a document whose original was
// let go: once with its fitted view still valid (the view is shown as kept),
// once after the preview size changed (the photo is read again and fitted),
// the latter beside one first opening of the same photo on its own. The
// documents read in the background are adopted as the window adopts them,
// whenever the workers say some are ready.
//
// Usage: memory_bench [COUNT [BUDGET_MB [FOLDER]]]
//   COUNT      photos in the folder, default 100
//   BUDGET_MB  the memory budget in megabytes, default 1024; 0 keeps every
//              original in memory, as the program did before it had a budget
//   FOLDER     where the photos are made, or reused when they are there
//              already (default: pixmend-memory-bench in the temporary folder,
//              kept for the next run)
//
// The photos are six distinct 6000x4000 photo-like JPEGs at quality 90,
// hard-linked under COUNT names (photo-0001.jpg, ...). They stay in the page
// cache after they are made, so reading them again costs decoding, not disk.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/camera_folder.h"
#include "core/bitmap.h"
#include "formats/jpeg/jpeg_writer.h"
#include "workspace/workspace.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using pixmend::bench::kPhotoHeight;
using pixmend::bench::kPhotoWidth;
using pixmend::bench::preparePhotos;
// A preview area of a window on a full-HD screen, of the photos' shape; the
// second is the same window made smaller.
constexpr int kPreviewWidth = 1024;
constexpr int kPreviewHeight = 683;
constexpr int kSmallerPreviewWidth = 800;
constexpr int kSmallerPreviewHeight = 533;
constexpr std::size_t kMebibyte = 1024 * 1024;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using pixmend::bench::processCpuMs;

// A line of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when missing.
std::size_t processMemory(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return static_cast<std::size_t>(std::strtoull(line.c_str() + field.size() + 1, nullptr, 10)) *
             1024;
    }
  }
  return 0;
}

double mebibytes(std::size_t bytes) { return static_cast<double>(bytes) / kMebibyte; }

// Stands in for the window: takes background reading, and is told on a
// worker thread when pictures are ready for the workspace to adopt.
class BenchHost : public pixmend::WorkspaceHost {
 public:
  void beginBusy() override {}
  void endBusy() override {}
  bool readsInBackground() const override { return true; }
  void backgroundWorkReady() override {
    {
      const std::lock_guard lock(mutex_);
      ready_ = true;
    }
    readyChanged_.notify_one();
  }
  // Waits until pictures are ready, or a short while (the last word may have
  // come before the wait).
  void waitForWork() {
    std::unique_lock lock(mutex_);
    readyChanged_.wait_for(lock, std::chrono::milliseconds(50), [this] { return ready_; });
    ready_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable readyChanged_;
  bool ready_ = false;
};

class NoBackgroundHost : public pixmend::WorkspaceHost {
 public:
  void beginBusy() override {}
  void endBusy() override {}
};

// The first document after `after` whose original is not in memory and that
// is not the current one, with a fitted view when withView is set; -1 when
// there is none.
int releasedDocument(const pixmend::Workspace& workspace, int after, bool withView) {
  for (int i = after + 1; i < workspace.documentCount(); ++i) {
    const pixmend::Document& document = workspace.documents()[static_cast<std::size_t>(i)];
    if (i != workspace.current() && !document.original.isResident() &&
        (!withView || !document.view.picture.isEmpty())) {
      return i;
    }
  }
  return -1;
}

int residentOriginals(const pixmend::Workspace& workspace) {
  return static_cast<int>(std::count_if(
      workspace.documents().begin(), workspace.documents().end(),
      [](const pixmend::Document& document) { return document.original.isResident(); }));
}

void printMemory(const pixmend::Workspace& workspace, const char* when) {
  std::printf("%-28s held %8.1f MB, resident originals %d/%d, process %8.1f MB (peak %8.1f MB)\n",
              when, mebibytes(workspace.memoryHeld()), residentOriginals(workspace),
              workspace.documentCount(), mebibytes(processMemory("VmRSS")),
              mebibytes(processMemory("VmHWM")));
}

// Selects document index and prints how long showing it took and whether
// its original had to come back into memory for it.
double timeSelecting(pixmend::Workspace& workspace, int index, const char* what) {
  const auto start = Clock::now();
  workspace.selectDocument(index);
  const double ms = msSince(start);
  const pixmend::Document& document = workspace.documents()[static_cast<std::size_t>(index)];
  std::printf("%-28s %9.2f ms  (document %d, original %s, shown %dx%d)\n", what, ms, index,
              document.original.isResident() ? "read again" : "still released",
              workspace.display().width(), workspace.display().height());
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const long budgetMb = argc > 2 ? std::atol(argv[2]) : 1024;
  const fs::path folder =
      argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "pixmend-memory-bench";
  const fs::path photos = preparePhotos(folder, count);

  BenchHost host;
  pixmend::Workspace workspace(host);
  // 0 would leave the budget to the setting's automatic value: "keep
  // everything" is a budget nothing reaches.
  workspace.options().memoryBudgetOverride = budgetMb > 0
                                                 ? static_cast<std::size_t>(budgetMb) * kMebibyte
                                                 : std::numeric_limits<std::size_t>::max();
  workspace.setPreviewSize(kPreviewWidth, kPreviewHeight);
  std::printf("%d photos %dx%d in %s, budget %s, preview area %dx%d, mode %d\n", count, kPhotoWidth,
              kPhotoHeight, photos.c_str(),
              budgetMb > 0 ? (std::to_string(budgetMb) + " MB").c_str() : "none (keep everything)",
              kPreviewWidth, kPreviewHeight, workspace.options().resampleMode);
  printMemory(workspace, "before opening");

  const double cpuStart = processCpuMs();
  const auto start = Clock::now();
  workspace.openFolder(photos.string());
  const double firstMs = msSince(start);
  std::printf("%-28s %9.2f ms  (%d open, shown %dx%d, %s)\n", "first fitted picture", firstMs,
              workspace.documentCount(), workspace.display().width(), workspace.display().height(),
              workspace.openingText().c_str());
  // As the window does: the documents read so far are added whenever the
  // workers say some are ready.
  std::size_t peakDuringOpening = 0;
  int nextReport = count / 5;
  while (workspace.opening()) {
    host.waitForWork();
    workspace.adoptOpened();
    peakDuringOpening = std::max(peakDuringOpening, workspace.memoryHeld());
    if (nextReport > 0 && workspace.documentCount() >= nextReport && workspace.opening()) {
      const std::string when = "  " + std::to_string(workspace.documentCount()) + " open";
      printMemory(workspace, when.c_str());
      nextReport += count / 5;
    }
  }
  workspace.finishOpening();
  const double allMs = msSince(start);
  std::printf("%-28s %9.2f ms  (cpu %.1f ms, %d documents, %.1f ms a photo)\n", "all open", allMs,
              processCpuMs() - cpuStart, workspace.documentCount(), allMs / count);
  std::printf("%-28s %s  (most held while opening %.1f MB)\n", "memory budget",
              budgetMb > 0 ? (std::to_string(budgetMb) + " MB").c_str() : "none",
              mebibytes(peakDuringOpening));
  printMemory(workspace, "after opening");

  const int cached = releasedDocument(workspace, -1, true);
  if (cached < 0) {
    std::printf("no document with a fitted view had its original let go: nothing more to time\n");
    return 0;
  }
  timeSelecting(workspace, cached, "show released, view kept");

  // The new size invalidates every kept view: the next showing reads the
  // photo again and fits it.
  workspace.setPreviewSize(kSmallerPreviewWidth, kSmallerPreviewHeight);
  const int reread = releasedDocument(workspace, cached, false);
  if (reread < 0) {
    std::printf("no other released document: no re-read to time\n");
    return 0;
  }
  const double rereadMs = timeSelecting(workspace, reread, "show released, resized");
  printMemory(workspace, "after showing");

  // The same photo opened on its own in a fresh workspace, at the new size.
  const std::string path = workspace.documents()[static_cast<std::size_t>(reread)].path;
  NoBackgroundHost plainHost;
  pixmend::Workspace alone(plainHost);
  alone.setPreviewSize(kSmallerPreviewWidth, kSmallerPreviewHeight);
  const auto aloneStart = Clock::now();
  alone.openImageFile(path, true);
  const double aloneMs = msSince(aloneStart);
  std::printf("%-28s %9.2f ms  (re-read / first: %.2f)\n", "first read+fit, alone", aloneMs,
              rereadMs / aloneMs);
  return 0;
}
