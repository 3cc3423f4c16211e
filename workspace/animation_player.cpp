#include "workspace/animation_player.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "resample/view_fitting.h"
#include "workspace/colour_key.h"

namespace pixmend {

// What the player and its worker share, under one mutex.
struct AnimationPlayer::Shared {
  Shared(SharedAnimation playing, AnimationPlayerOptions options)
      : animation(std::move(playing)),
        ready(std::move(options.frameReady)),
        keptBytes(options.keptBytes),
        fit(options.fit ? std::move(options.fit) : FrameFit(fitAnimationFrame)) {}

  int count() const { return animation->frameCount(); }
  // Frame 0 is always kept; the others from the anchor on, as many as fit
  // the bytes.
  bool kept(int index) const { return index == 0 || (index - anchor + count()) % count() < ahead; }
  // The first frame from the anchor on that is kept and not yet fitted.
  std::optional<int> nextToFit() const {
    for (int k = 0; k < ahead; ++k) {
      const int index = (anchor + k) % count();
      if (views[static_cast<std::size_t>(index)].isEmpty()) return index;
    }
    return std::nullopt;
  }
  // Starts the fits for request, with firstView as frame 0.
  void refit(const FitRequest& fitFor, Bitmap first) {
    request = fitFor;
    firstView = std::move(first);
    ++generation;
    views.assign(static_cast<std::size_t>(count()), Bitmap());
    views[0] = firstView;
    const std::size_t frameBytes = std::max<std::size_t>(firstView.pixelBytes(), 1);
    ahead = static_cast<int>(
        std::clamp<std::size_t>(keptBytes / frameBytes, 2, static_cast<std::size_t>(count())));
  }
  // Moves the kept frames to start at index, dropping those left behind.
  void moveAnchor(int index, bool waited) {
    anchor = index;
    waitedFor = waited;
    for (int i = 0; i < count(); ++i) {
      if (!kept(i)) views[static_cast<std::size_t>(i)] = Bitmap();
    }
    workOrQuit.notify_all();
  }
  void work();

  const SharedAnimation animation;
  const std::function<void()> ready;
  const std::size_t keptBytes;
  const FrameFit fit;

  mutable std::mutex mutex;
  std::condition_variable workOrQuit;
  mutable std::condition_variable frameFitted;
  FitRequest request;
  Bitmap firstView;
  // Counts the requests, so that a fit begun for an earlier one is dropped.
  std::uint64_t generation = 0;
  // The fitted frames by index; empty for those not fitted or not kept.
  std::vector<Bitmap> views;
  // The frame shown, or the one the player waits for (waitedFor).
  int anchor = 0;
  bool waitedFor = false;
  // How many frames from the anchor on are kept.
  int ahead = 2;
  bool quit = false;
  std::thread thread;
};

void AnimationPlayer::Shared::work() {
  std::unique_lock lock(mutex);
  while (true) {
    workOrQuit.wait(lock, [&] { return quit || nextToFit().has_value(); });
    if (quit) return;
    const int index = *nextToFit();
    const std::uint64_t fitFor = generation;
    const FitRequest fitRequest = request;
    const Bitmap first = firstView;
    lock.unlock();

    Bitmap view =
        fit(animation->frames[static_cast<std::size_t>(index)].picture, first, fitRequest);

    lock.lock();
    // A fit for another size, or of a frame the player has moved past, is
    // dropped.
    if (fitFor != generation || !kept(index)) continue;
    views[static_cast<std::size_t>(index)] = std::move(view);
    frameFitted.notify_all();
    // Told under the lock, so that once the player is gone no call is on its
    // way to a window that may be closing.
    if (index == anchor && waitedFor && ready) ready();
  }
}

AnimationPlayer::AnimationPlayer(SharedAnimation animation, Bitmap firstView,
                                 const FitRequest& request, std::int64_t nowMs,
                                 AnimationPlayerOptions options) {
  if (animation == nullptr || animation->frameCount() < 2) {
    throw std::invalid_argument("AnimationPlayer: an animation of two or more frames");
  }
  loopCount_ = animation->loopCount;
  shared_ = std::make_unique<Shared>(std::move(animation), std::move(options));
  shownView_ = firstView;
  shared_->refit(request, std::move(firstView));
  dueMs_ = nowMs + delayOf(0);
  shared_->thread = std::thread([shared = shared_.get()] {
    // The lowest priority, for this thread only: playing gives way to all
    // other work. Where the system refuses, it runs at the normal priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    shared->work();
  });
}

AnimationPlayer::~AnimationPlayer() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->quit = true;
  }
  shared_->workOrQuit.notify_all();
  shared_->frameFitted.notify_all();
  shared_->thread.join();
}

int AnimationPlayer::frameCount() const { return shared_->count(); }

int AnimationPlayer::delayOf(int index) const {
  return shownDelayMs(shared_->animation->frames[static_cast<std::size_t>(index)].delayMs);
}

std::optional<std::int64_t> AnimationPlayer::nextChangeMs() const {
  if (state_ != State::Playing || pending_.has_value()) return std::nullopt;
  return dueMs_;
}

bool AnimationPlayer::showPending() {
  Bitmap view;
  {
    std::lock_guard lock(shared_->mutex);
    view = shared_->views[static_cast<std::size_t>(*pending_)];
    // Checked and asked for under one lock, so that the fit cannot finish
    // unseen in between and leave the player waiting for word of it.
    if (view.isEmpty()) {
      shared_->moveAnchor(*pending_, true);
      return false;
    }
  }
  const int index = *pending_;
  pending_.reset();
  showFrame(index, std::move(view));
  return true;
}

void AnimationPlayer::showFrame(int index, Bitmap view) {
  shown_ = index;
  shownView_ = std::move(view);
  std::lock_guard lock(shared_->mutex);
  shared_->moveAnchor(index, false);
}

bool AnimationPlayer::advance(std::int64_t nowMs) {
  if (state_ == State::Playing && !pending_ && nowMs >= dueMs_) {
    const int last = frameCount() - 1;
    if (shown_ == last && loopCount_ > 0 && plays_ >= loopCount_) {
      state_ = State::Ended;
      return false;
    }
    const int next = shown_ == last ? 0 : shown_ + 1;
    if (next == 0) ++plays_;
    pending_ = next;
  }
  if (!pending_) return false;
  const int before = shown_;
  if (!showPending()) return false;
  if (state_ == State::Playing && shown_ != before) {
    // On time the frames keep their cadence; a frame shown late (held for
    // its fit, or a late timer) gets its whole delay from now.
    dueMs_ += delayOf(shown_);
    if (dueMs_ <= nowMs) dueMs_ = nowMs + delayOf(shown_);
  }
  return true;
}

void AnimationPlayer::togglePause(std::int64_t nowMs) {
  switch (state_) {
    case State::Playing:
      state_ = State::Paused;
      return;
    case State::Paused:
      state_ = State::Playing;
      dueMs_ = nowMs + delayOf(shown_);
      return;
    case State::Ended:
      state_ = State::Playing;
      plays_ = 1;
      // Frame 0 is always kept: it shows at once.
      pending_ = 0;
      showPending();
      dueMs_ = nowMs + delayOf(0);
      return;
  }
}

bool AnimationPlayer::step(int delta) {
  if (state_ == State::Playing) return false;
  state_ = State::Paused;
  const int count = frameCount();
  const int from = pending_.value_or(shown_);
  const int to = ((from + delta) % count + count) % count;
  if (to == shown_) {
    // Back to the frame on screen from one still being fitted.
    pending_.reset();
    std::lock_guard lock(shared_->mutex);
    shared_->moveAnchor(shown_, false);
    return false;
  }
  pending_ = to;
  return showPending();
}

void AnimationPlayer::setFitRequest(const FitRequest& request, Bitmap firstView) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->refit(request, firstView);
    shared_->moveAnchor(pending_.value_or(shown_), false);
  }
  if (shown_ == 0) {
    shownView_ = std::move(firstView);
  } else if (!pending_) {
    // The shown frame's new fit replaces it when it is ready.
    pending_ = shown_;
  }
  if (pending_) showPending();
}

bool AnimationPlayer::isFitted(int index) const {
  std::lock_guard lock(shared_->mutex);
  return !shared_->views[static_cast<std::size_t>(index)].isEmpty();
}

void AnimationPlayer::waitUntilFitted(int index) const {
  std::unique_lock lock(shared_->mutex);
  shared_->frameFitted.wait(lock, [&] {
    return shared_->quit || !shared_->views[static_cast<std::size_t>(index)].isEmpty();
  });
}

Bitmap fitAnimationFrame(const Bitmap& frame, const Bitmap& firstView, const FitRequest& request) {
  if (frame.width() == firstView.width() && frame.height() == firstView.height()) return frame;
  try {
    Fitted fitted =
        fitAxis(frame, request.mode, request.target, request.previewWidth, request.previewHeight);
    keepColourKey(frame, fitted.image);
    return std::move(fitted.image);
  } catch (const std::exception&) {
    return frame;
  }
}

bool viewShowsFrames(const Animation& animation, const Bitmap& view, const FitRequest& request) {
  const Bitmap& first = animation.frames.front().picture;
  if (first.width() == view.width() && first.height() == view.height()) return true;
  const std::optional<FitSize> size = fitSize(first.width(), first.height(), request.target,
                                              request.previewWidth, request.previewHeight);
  return size.has_value() && size->width == view.width() && size->height == view.height();
}

std::string frameStatusText(int index, int count) {
  return "フレーム " + std::to_string(index + 1) + "/" + std::to_string(count);
}

}  // namespace pixmend
