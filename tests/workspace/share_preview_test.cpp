// The share dialog's predictions, worked out on a thread of their own: each
// is the file a save writes, a newer request supersedes an older one, and a
// failure comes back as a message.
#include "workspace/share_preview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "support/test_support.h"

namespace pixmend {
namespace {

// Collects what a preview hands over; the preview's thread can be held in
// its hand-over until the test lets it go.
class Receiver {
 public:
  SharePreview::Ready ready() {
    return [this](std::shared_ptr<const SharePrediction> prediction) {
      std::unique_lock lock(mutex_);
      received_.push_back(std::move(prediction));
      changed_.notify_all();
      changed_.wait(lock, [this] { return !holding_; });
    };
  }

  void hold(bool on) {
    const std::scoped_lock lock(mutex_);
    holding_ = on;
    changed_.notify_all();
  }

  // Waits until count predictions have come; false after a minute.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1),
                             [&] { return received_.size() >= count; });
  }

  std::vector<std::shared_ptr<const SharePrediction>> received() {
    const std::scoped_lock lock(mutex_);
    return received_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<const SharePrediction>> received_;
  bool holding_ = false;
};

TEST(SharePreviewTest, HandsOverTheFileASaveWrites) {
  const Bitmap photo = test::grainyPhoto(1200, 800);
  const ShareOptions options{.longEdge = 600, .maxBytes = 50'000};
  Receiver receiver;
  SharePreview preview(photo, receiver.ready());
  preview.request(options);
  ASSERT_TRUE(receiver.waitFor(1));
  const SharePrediction& prediction = *receiver.received().front();
  EXPECT_EQ(prediction.options, options);
  EXPECT_EQ(prediction.error, "");
  EXPECT_EQ(prediction.file.bytes, sharedFile(photo, options).bytes);
  EXPECT_LE(prediction.file.bytes.size(), 50'000u);
  EXPECT_EQ(prediction.comparison.original.width(), 200);
  EXPECT_EQ(prediction.comparison.written.width(), 100);
  EXPECT_GT(prediction.seconds, 0);
}

TEST(SharePreviewTest, ANewerRequestSupersedesTheOneWaiting) {
  const Bitmap photo = test::grainyPhoto(400, 300);
  Receiver receiver;
  SharePreview preview(photo, receiver.ready());
  // The thread is held in its first hand-over while three more requests
  // come: only the last of them is worked out.
  receiver.hold(true);
  preview.request({.longEdge = 100, .maxBytes = 0});
  ASSERT_TRUE(receiver.waitFor(1));
  for (const int longEdge : {200, 250, 300}) preview.request({.longEdge = longEdge, .maxBytes = 0});
  receiver.hold(false);
  ASSERT_TRUE(receiver.waitFor(2));
  // Nothing more comes: wait for another request's prediction to be sure.
  preview.request({.longEdge = 50, .maxBytes = 0});
  ASSERT_TRUE(receiver.waitFor(3));
  std::vector<int> widths;
  for (const auto& prediction : receiver.received()) widths.push_back(prediction->file.width);
  EXPECT_EQ(widths, (std::vector<int>{100, 300, 50}));
}

TEST(SharePreviewTest, AFailureComesBackAsItsMessage) {
  const SharePrediction prediction =
      predictShare(test::grainyPhoto(64, 48), {.type = kImageJpeg, .maxBytes = 10});
  EXPECT_NE(prediction.error, "");
  EXPECT_TRUE(prediction.file.bytes.empty());
  EXPECT_TRUE(prediction.comparison.written.isEmpty());
}

TEST(SharePreviewTest, DropsThePredictionUnderWayWhenItGoes) {
  const Bitmap photo = test::grainyPhoto(3000, 2000);
  Receiver receiver;
  {
    SharePreview preview(photo, receiver.ready());
    // Shrinking to fit takes several whole encodes: far longer than it takes
    // to get to the destructor, which waits for them and hands nothing over.
    preview.request({.longEdge = 0, .maxBytes = 60'000});
  }
  EXPECT_TRUE(receiver.received().empty());
}

}  // namespace
}  // namespace pixmend
