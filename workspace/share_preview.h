#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "core/bitmap.h"
#include "imageops/share_export.h"
#include "imageops/size_target.h"

namespace pixmend {

// What the share dialog shows for one choice of its options.
struct SharePrediction {
  // The options it was worked out for.
  ShareOptions options;
  // The file a save writes with them, byte for byte.
  SizedFile file;
  ShareComparison comparison;
  // Why the file cannot be made; file and comparison are then empty.
  std::string error;
  // How long it took, from the start of its work.
  double seconds = 0;
};

// Works out the SharePredictions of one picture on a thread of its own, one
// at a time, so that the window's thread never waits for an encode. A
// request replaces the one still waiting, if any; a prediction whose request
// was superseded while it was worked out is dropped rather than handed
// over. A request can still come between the hand-over and its arrival, so
// the receiver checks that `options` are still the ones it shows.
class SharePreview {
 public:
  // ready is called on the preview's thread with each prediction kept; it
  // must not call back into this object (the window posts the prediction to
  // its own thread).
  using Ready = std::function<void(std::shared_ptr<const SharePrediction>)>;

  SharePreview(Bitmap picture, Ready ready);
  // Drops the waiting request and waits for the one being worked out.
  ~SharePreview();
  SharePreview(const SharePreview&) = delete;
  SharePreview& operator=(const SharePreview&) = delete;

  void request(const ShareOptions& options);

 private:
  void run(std::stop_token stop);

  // Shared pixels: the caller's picture is not copied.
  const Bitmap picture_;
  const Ready ready_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::optional<ShareOptions> waiting_;
  // Requests made so far: a prediction is kept only when none came after its own.
  std::uint64_t requests_ = 0;
  // Last, so the thread starts once everything it uses is made, and stops
  // (joined) before any of it goes.
  std::jthread thread_;
};

// The prediction of options at once, on the calling thread; a failure to
// make the file becomes its `error`.
SharePrediction predictShare(const Bitmap& picture, const ShareOptions& options);

}  // namespace pixmend
