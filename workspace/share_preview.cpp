/*
 * Makes share predictions on a worker thread and hands over those still wanted. request() leaves
 * its options in a one-place slot and wakes run(), which takes them, works out the file without
 * holding the lock, and passes the result to ready_.
 */
#include "workspace/share_preview.h"

#include <chrono>
#include <exception>
#include <utility>

namespace pixmend {

SharePrediction predictShare(const Bitmap& picture, const ShareOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  SharePrediction prediction;
  prediction.options = options;
  try {
    prediction.file = sharedFile(picture, options);
    prediction.comparison = shareComparison(picture, prediction.file, options.type);
  } catch (const std::exception& error) {
    // The comparison may fail after the file was made, so both are cleared to keep them empty
    // alongside an error.
    prediction.file = {};
    prediction.comparison = {};
    prediction.error = error.what();
  }
  prediction.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return prediction;
}

SharePreview::SharePreview(Bitmap picture, Ready ready)
    : picture_(std::move(picture)),
      ready_(std::move(ready)),
      thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

SharePreview::~SharePreview() {
  thread_.request_stop();
  thread_.join();
}

void SharePreview::request(const ShareOptions& options) {
  {
    const std::scoped_lock lock(mutex_);
    waiting_ = options;
    ++requests_;
  }
  wake_.notify_one();
}

void SharePreview::run(std::stop_token stop) {
  while (true) {
    ShareOptions options;
    std::uint64_t request = 0;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return waiting_.has_value(); })) return;
      options = *std::exchange(waiting_, std::nullopt);
      request = requests_;
    }
    auto prediction = std::make_shared<const SharePrediction>(predictShare(picture_, options));
    {
      const std::scoped_lock lock(mutex_);
      // If request 2 arrives while 1 is being encoded, requests_ is 2 and request is 1: the result
      // is dropped and the loop takes up 2.
      if (stop.stop_requested() || requests_ != request) continue;
    }
    ready_(std::move(prediction));
  }
}

}  // namespace pixmend
