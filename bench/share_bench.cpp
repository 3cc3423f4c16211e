// The share dialog's wait: from a change of its choices to the prediction
// (the whole file, its size and quality, and the centre decoded from it)
// handed back by its thread, for a 24 MP photo, untagged (sRGB) and in Adobe
// RGB (converted to sRGB on the way), over the dialog's common choices.
//
//   share_bench [PHOTO]     (a generated 6000x4000 photo without one)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/camera_folder.h"
#include "core/file_io.h"
#include "workspace/share_preview.h"

using namespace pixmend;

namespace {

constexpr int kRuns = 3;

// One request through a SharePreview, timed from the request to the
// hand-over, in milliseconds.
class Waiter {
 public:
  explicit Waiter(const Bitmap& photo)
      : preview_(photo, [this](std::shared_ptr<const SharePrediction> prediction) {
          const std::scoped_lock lock(mutex_);
          prediction_ = std::move(prediction);
          ready_.notify_all();
        }) {}

  double milliseconds(const ShareOptions& options, std::shared_ptr<const SharePrediction>& got) {
    std::unique_lock lock(mutex_);
    prediction_ = nullptr;
    const auto start = std::chrono::steady_clock::now();
    preview_.request(options);
    ready_.wait(lock, [this] { return prediction_ != nullptr; });
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    got = prediction_;
    return took.count();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::shared_ptr<const SharePrediction> prediction_;
  SharePreview preview_;
};

struct Choice {
  const char* label;
  ShareOptions options;
};

}  // namespace

int main(int argc, char** argv) {
  const Bitmap untagged = argc > 1 ? bench::loadPhoto(argc, argv)
                                   : bench::photo(bench::kPhotoWidth, bench::kPhotoHeight, 1);
  Bitmap tagged = untagged;
  ImageMetadata metadata;
  metadata.iccProfile = readFileBytes(PIXMEND_TESTDATA_DIR "/icc/colord/AdobeRGB1998.icc");
  tagged.setMetadata(shareMetadata(std::move(metadata)));
  const Bitmap adobe = std::move(tagged);
  const Choice choices[] = {
      {"2048 JPEG 1 MB", {}},
      {"1600 JPEG 500 KB", {.longEdge = 1600, .maxBytes = 500'000}},
      {"1024 WebP 200 KB", {.longEdge = 1024, .type = kImageWebp, .maxBytes = 200'000}},
      {"2048 WebP 1 MB", {.type = kImageWebp}},
      {"800 JPEG none", {.longEdge = 800, .maxBytes = 0}},
      {"own JPEG none", {.longEdge = 0, .maxBytes = 0}},
      {"own JPEG 8 MB", {.longEdge = 0, .maxBytes = 8'000'000}},
  };
  std::printf("photo %dx%d; milliseconds from a request to its prediction, best and worst of %d\n",
              untagged.width(), untagged.height(), kRuns);
  std::printf("%-18s %-8s %8s %8s %9s %4s %11s\n", "choice", "colours", "best", "worst", "size",
              "q", "pixels");
  for (const Choice& choice : choices) {
    for (const Bitmap* photo : {&untagged, &adobe}) {
      Waiter waiter(*photo);
      std::vector<double> times;
      std::shared_ptr<const SharePrediction> prediction;
      for (int run = 0; run < kRuns; ++run) {
        times.push_back(waiter.milliseconds(choice.options, prediction));
      }
      const SizedFile& file = prediction->file;
      std::printf("%-18s %-8s %8.0f %8.0f %9zu %4d %5dx%-5d%s\n", choice.label,
                  photo == &adobe ? "Adobe" : "sRGB", *std::min_element(times.begin(), times.end()),
                  *std::max_element(times.begin(), times.end()), file.bytes.size(), file.quality,
                  file.width, file.height, prediction->error.empty() ? "" : " (failed)");
    }
  }
  return 0;
}
