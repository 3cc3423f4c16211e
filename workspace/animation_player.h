#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/animation.h"
#include "core/bitmap.h"
#include "workspace/fitted_view.h"

namespace pixmend {

// How a frame of an animation is fitted for the view: fitAnimationFrame;
// tests put a slower one in.
using FrameFit =
    std::function<Bitmap(const Bitmap& frame, const Bitmap& firstView, const FitRequest&)>;

// How an AnimationPlayer works beside the defaults.
struct AnimationPlayerOptions {
  // Called on the worker thread when the frame the player waits for has
  // been fitted; it must not call back into the player (the window posts
  // a call to advance to its own thread).
  std::function<void()> frameReady = {};
  // The fitted frames kept at once: beyond it only the frames just ahead
  // of the shown one are kept, and fitted again on the next play.
  std::size_t keptBytes = std::size_t{256} << 20;
  FrameFit fit = {};
};

// Plays an animated picture in the view: which frame is shown, whether it
// plays, and when the next frame is due. Times are milliseconds of a steady
// clock that the caller reads and passes in (the window its own, a test a
// made-up one), so the player never sleeps and never needs a timer.
//
// The frames are fitted for the view on a worker thread of the lowest
// priority, ahead of the frame shown, never when a frame is due; frame 0 is
// the view the document already shows, so playing begins at once. A frame
// whose time has come before it is fitted is waited for: the shown frame
// stays until it is ready (the frameReady call says when), and the frames
// after it keep their own delays from then on.
class AnimationPlayer {
 public:
  enum class State {
    Playing,
    Paused,
    // The last play's last frame has had its time; the frame stays.
    Ended,
  };

  // Plays animation from frame 0, shown as firstView from nowMs; the other
  // frames are fitted for request.
  AnimationPlayer(SharedAnimation animation, Bitmap firstView, const FitRequest& request,
                  std::int64_t nowMs, AnimationPlayerOptions options = {});
  // Stops the worker, waiting for the frame it is fitting.
  ~AnimationPlayer();
  AnimationPlayer(const AnimationPlayer&) = delete;
  AnimationPlayer& operator=(const AnimationPlayer&) = delete;

  int frameCount() const;
  int shownFrame() const { return shown_; }
  // The shown frame as fitted for the view.
  const Bitmap& shownView() const { return shownView_; }
  State state() const { return state_; }
  // Whether a frame to show is still being fitted.
  bool waiting() const { return pending_.has_value(); }
  // When the shown frame changes or the play ends, if nothing else is done;
  // nullopt while paused, ended or waiting for a frame (frameReady tells
  // when to call advance again).
  std::optional<std::int64_t> nextChangeMs() const;

  // Shows the frame due at nowMs, or the frame waited for once it is
  // fitted. Returns whether the shown frame changed.
  bool advance(std::int64_t nowMs);
  // Space: pauses a playing animation; resumes a paused one from the shown
  // frame, which gets its whole delay again; plays an ended one again from
  // frame 0, as many times as the file says.
  void togglePause(std::int64_t nowMs);
  // "," (-1) and "." (+1) while not playing: the frame before or after the
  // shown one (or the one stepped to and still being fitted), wrapping
  // round. An ended animation is then paused. Returns whether the shown
  // frame changed at once; a frame not yet fitted shows on the advance after
  // frameReady. Nothing while playing.
  bool step(int delta);

  // The view changed size: the fitted frames are dropped and fitted again
  // for request; firstView is frame 0 for it. The shown frame stays as it
  // is until its new fit is ready.
  void setFitRequest(const FitRequest& request, Bitmap firstView);

  // Whether frame index is fitted and kept now (tests, benchmarks).
  bool isFitted(int index) const;
  // Blocks until frame index is fitted (tests, benchmarks); it must be among
  // the frames kept ahead of the shown one.
  void waitUntilFitted(int index) const;

 private:
  struct Shared;

  // Shows pending_ when it is fitted; returns whether it did.
  bool showPending();
  void showFrame(int index, Bitmap view);
  int delayOf(int index) const;

  std::unique_ptr<Shared> shared_;
  int loopCount_ = 0;
  int shown_ = 0;
  Bitmap shownView_;
  std::optional<int> pending_;
  State state_ = State::Playing;
  // When the shown frame's time is over, while playing.
  std::int64_t dueMs_ = 0;
  // The plays begun, counting the one under way.
  int plays_ = 1;
};

// Whether a view is the first frame of animation as fitted for request:
// the size fitting its first frame gives. Otherwise the view is not of the
// frames (an edit changed its size or turned it) and is shown as a still.
// A frame fitted for request as the first, fitted, became firstView. A frame
// already of the view's size is the view's own (frames an edit made for the
// display) and stays as it is; when the engine fails the frame is shown
// unfitted, as a document is.
Bitmap fitAnimationFrame(const Bitmap& frame, const Bitmap& firstView, const FitRequest& request);

bool viewShowsFrames(const Animation& animation, const Bitmap& view, const FitRequest& request);

// "フレーム 3/10": frame index (from 0) of count, as the status bar shows it.
std::string frameStatusText(int index, int count);

}  // namespace pixmend
