#include "workspace/animation_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "core/colour.h"
#include "resample/view_fitting.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using State = AnimationPlayer::State;

constexpr FitRequest kView{20, 15, 0, FitTarget::Area};

// Frame i is 40x30 of the grey level 10 * (i + 1), so a fitted frame still
// tells which it is.
Bitmap frameOfLevel(int index) {
  const auto level = static_cast<std::uint8_t>(10 * (index + 1));
  return test::makeBitmap(PixelFormat::Format24Bit, 40, 30,
                          std::vector<std::uint32_t>(40 * 30, makeColour(level, level, level)));
}

SharedAnimation animationOf(const std::vector<int>& delays, int loopCount) {
  std::vector<AnimationFrame> frames;
  for (std::size_t i = 0; i < delays.size(); ++i) {
    frames.push_back({frameOfLevel(static_cast<int>(i)), delays[i]});
  }
  return withAnimation(std::move(frames), loopCount).animation();
}

Bitmap firstViewOf(const SharedAnimation& animation, const FitRequest& request) {
  return fitAnimationFrame(animation->frames[0].picture, Bitmap(), request);
}

// Which frame a view shows, by its grey level.
int frameShownBy(const Bitmap& view) { return test::rgbPixels(view).at(0) / 10 - 1; }

// A fit that waits while the gate is shut, so that a test decides when
// frames are ready.
class FitGate {
 public:
  FrameFit fit() {
    return [this](const Bitmap& frame, const Bitmap& first, const FitRequest& request) {
      {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
        ++fits_;
      }
      return fitAnimationFrame(frame, first, request);
    };
  }
  void setOpen(bool open) {
    {
      std::lock_guard lock(mutex_);
      open_ = open;
    }
    opened_.notify_all();
  }
  int fits() {
    std::lock_guard lock(mutex_);
    return fits_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  int fits_ = 0;
};

// Opens the gate before the player it is declared after goes, so that the
// worker is not left waiting on it when a check fails early.
struct OpenOnExit {
  FitGate& gate;
  ~OpenOnExit() { gate.setOpen(true); }
};

// Word from the worker that the frame waited for is fitted.
class ReadyFlag {
 public:
  std::function<void()> call() {
    return [this] {
      std::lock_guard lock(mutex_);
      ready_ = true;
      told_.notify_all();
    };
  }
  void wait() {
    std::unique_lock lock(mutex_);
    told_.wait(lock, [&] { return ready_; });
    ready_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable told_;
  bool ready_ = false;
};

// Plays at each change's own time, frames fitted before they are due, and
// gives the frames shown with their times, then the end's time (-1 for a
// play still going after `changes`).
struct Played {
  std::vector<std::pair<int, std::int64_t>> shows;
  std::int64_t endMs = -1;
};

Played play(AnimationPlayer& player, int changes) {
  Played played;
  for (int i = 0; i < changes; ++i) {
    const std::optional<std::int64_t> next = player.nextChangeMs();
    if (!next) break;
    player.waitUntilFitted((player.shownFrame() + 1) % player.frameCount());
    if (player.advance(*next)) {
      played.shows.emplace_back(frameShownBy(player.shownView()), *next);
      EXPECT_EQ(player.shownFrame(), played.shows.back().first);
    } else if (player.state() == State::Ended) {
      played.endMs = *next;
    }
  }
  return played;
}

TEST(AnimationPlayer, PlaysEachFrameForItsDelayAsOftenAsTheFileSays) {
  using Shows = std::vector<std::pair<int, std::int64_t>>;
  const struct {
    const char* name;
    std::vector<int> delays;
    int loopCount;
    Shows shows;
    std::int64_t endMs;
  } cases[] = {
      {"one play ends on the last frame", {40, 50, 60}, 1, {{1, 40}, {2, 90}}, 150},
      {"two plays", {40, 50, 60}, 2, {{1, 40}, {2, 90}, {0, 150}, {1, 190}, {2, 240}}, 300},
      {"0 plays for ever",
       {40, 50},
       0,
       {{1, 40}, {0, 90}, {1, 130}, {0, 180}, {1, 220}, {0, 270}, {1, 310}, {0, 360}},
       -1},
      {"delays under 20 ms show as 100", {0, 19, 20}, 1, {{1, 100}, {2, 200}}, 220},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SharedAnimation animation = animationOf(c.delays, c.loopCount);
    AnimationPlayer player(animation, firstViewOf(animation, kView), kView, 0);
    EXPECT_EQ(player.shownFrame(), 0);
    EXPECT_EQ(player.frameCount(), static_cast<int>(c.delays.size()));
    const Played played = play(player, 8);
    EXPECT_EQ(played.shows, c.shows);
    EXPECT_EQ(played.endMs, c.endMs);
    if (c.endMs >= 0) {
      EXPECT_EQ(player.state(), State::Ended);
      EXPECT_EQ(player.nextChangeMs(), std::nullopt);
      EXPECT_FALSE(player.advance(c.endMs + 10000));
      EXPECT_EQ(player.shownFrame(), player.frameCount() - 1);
    }
  }
}

TEST(AnimationPlayer, FramesAreFittedForTheViewAheadOfTime) {
  const SharedAnimation animation = animationOf({40, 40, 40}, 0);
  const Bitmap first = firstViewOf(animation, kView);
  ASSERT_EQ(first.width(), 20);
  AnimationPlayer player(animation, first, kView, 0);
  // Frame 0 is the view the window had.
  EXPECT_TRUE(player.shownView().sharesPixelsWith(first));
  player.waitUntilFitted(2);
  EXPECT_TRUE(player.isFitted(1));
  // Fitting is not left for the moment a frame is due.
  ASSERT_TRUE(player.advance(40));
  EXPECT_EQ(player.shownView().width(), 20);
  EXPECT_EQ(player.shownView().height(), 15);
  EXPECT_EQ(frameShownBy(player.shownView()), 1);
}

TEST(AnimationPlayer, SpacePausesAndResumesAndPlaysAnEndedAnimationAgain) {
  const SharedAnimation animation = animationOf({40, 50, 60}, 1);
  AnimationPlayer player(animation, firstViewOf(animation, kView), kView, 0);
  player.waitUntilFitted(2);
  ASSERT_TRUE(player.advance(40));

  player.togglePause(45);
  EXPECT_EQ(player.state(), State::Paused);
  EXPECT_EQ(player.nextChangeMs(), std::nullopt);
  EXPECT_FALSE(player.advance(10000));
  EXPECT_EQ(player.shownFrame(), 1);

  // The shown frame gets its whole delay again.
  player.togglePause(1000);
  EXPECT_EQ(player.state(), State::Playing);
  EXPECT_EQ(player.nextChangeMs(), 1050);
  ASSERT_TRUE(player.advance(1050));
  EXPECT_EQ(player.shownFrame(), 2);
  EXPECT_FALSE(player.advance(1110));
  EXPECT_EQ(player.state(), State::Ended);

  player.togglePause(2000);
  EXPECT_EQ(player.state(), State::Playing);
  EXPECT_EQ(player.shownFrame(), 0);
  EXPECT_EQ(frameShownBy(player.shownView()), 0);
  EXPECT_EQ(player.nextChangeMs(), 2040);
}

TEST(AnimationPlayer, StepsOneFrameEitherWayOnlyWhileNotPlaying) {
  const SharedAnimation animation = animationOf({40, 40, 40, 40}, 1);
  AnimationPlayer player(animation, firstViewOf(animation, kView), kView, 0);
  player.waitUntilFitted(1);
  EXPECT_FALSE(player.step(1));
  EXPECT_EQ(player.shownFrame(), 0);

  player.togglePause(10);
  const struct {
    int delta;
    int shown;
  } steps[] = {{1, 1}, {1, 2}, {-1, 1}, {-1, 0}, {-1, 3}, {1, 0}};
  for (const auto& s : steps) {
    player.step(s.delta);
    // A frame not kept ahead is fitted when it is stepped to.
    if (player.waiting()) {
      player.waitUntilFitted(s.shown);
      player.advance(0);
    }
    EXPECT_EQ(player.shownFrame(), s.shown) << s.delta;
    EXPECT_EQ(frameShownBy(player.shownView()), s.shown);
    EXPECT_EQ(player.state(), State::Paused);
  }
}

TEST(AnimationPlayer, AFrameNotYetFittedIsWaitedForHoldingTheShownOne) {
  FitGate gate;
  gate.setOpen(false);
  ReadyFlag ready;
  const SharedAnimation animation = animationOf({40, 50, 60}, 0);
  AnimationPlayer player(animation, firstViewOf(animation, kView), kView, 0,
                         {.frameReady = ready.call(), .fit = gate.fit()});
  const OpenOnExit openOnExit{gate};

  EXPECT_FALSE(player.advance(40));
  EXPECT_EQ(player.shownFrame(), 0);
  EXPECT_TRUE(player.waiting());
  EXPECT_EQ(player.nextChangeMs(), std::nullopt);
  EXPECT_FALSE(player.advance(500));
  EXPECT_EQ(player.shownFrame(), 0);

  gate.setOpen(true);
  ready.wait();
  // The frame waited for shows when it is ready, for its whole delay.
  ASSERT_TRUE(player.advance(700));
  EXPECT_EQ(player.shownFrame(), 1);
  EXPECT_FALSE(player.waiting());
  EXPECT_EQ(player.nextChangeMs(), 750);
}

TEST(AnimationPlayer, ANewViewSizeDropsTheFittedFramesAndFitsThemAgain) {
  FitGate gate;
  const SharedAnimation animation = animationOf({40, 40, 40}, 0);
  AnimationPlayer player(animation, firstViewOf(animation, kView), kView, 0, {.fit = gate.fit()});
  const OpenOnExit openOnExit{gate};
  player.waitUntilFitted(2);
  ASSERT_TRUE(player.advance(40));
  ASSERT_EQ(player.shownView().width(), 20);
  const int fitsBefore = gate.fits();

  gate.setOpen(false);
  constexpr FitRequest kSmaller{8, 6, 0, FitTarget::Area};
  player.setFitRequest(kSmaller, firstViewOf(animation, kSmaller));
  EXPECT_TRUE(player.isFitted(0));
  EXPECT_FALSE(player.isFitted(1));
  EXPECT_FALSE(player.isFitted(2));
  // The shown frame stays as it was until its new fit is ready.
  EXPECT_EQ(player.shownFrame(), 1);
  EXPECT_EQ(player.shownView().width(), 20);

  gate.setOpen(true);
  player.waitUntilFitted(1);
  ASSERT_TRUE(player.advance(41));
  EXPECT_EQ(player.shownFrame(), 1);
  EXPECT_EQ(player.shownView().width(), 8);
  EXPECT_EQ(player.shownView().height(), 6);
  player.waitUntilFitted(2);
  EXPECT_EQ(gate.fits(), fitsBefore + 2);
}

TEST(AnimationPlayer, KeepsOnlyTheFramesAheadThatItsBytesAllow) {
  const SharedAnimation animation = animationOf({40, 40, 40, 40, 40}, 0);
  const Bitmap first = firstViewOf(animation, kView);
  // Room for two frames: the shown one and the next.
  AnimationPlayer player(animation, first, kView, 0, {.keptBytes = 2 * first.pixelBytes()});
  for (int frame = 1; frame <= 3; ++frame) {
    player.waitUntilFitted(frame);
    ASSERT_TRUE(player.advance(40 * frame));
  }
  EXPECT_EQ(player.shownFrame(), 3);
  player.waitUntilFitted(4);
  EXPECT_TRUE(player.isFitted(0));
  EXPECT_FALSE(player.isFitted(1));
  EXPECT_FALSE(player.isFitted(2));
  // Round again: frame 0 is kept, frame 1 is fitted anew.
  ASSERT_TRUE(player.advance(160));
  ASSERT_TRUE(player.advance(200));
  EXPECT_EQ(player.shownFrame(), 0);
  player.waitUntilFitted(1);
  ASSERT_TRUE(player.advance(240));
  EXPECT_EQ(frameShownBy(player.shownView()), 1);
}

TEST(AnimationPlayer, PlaysOnlyAViewOfItsFrames) {
  const SharedAnimation animation = animationOf({40, 40}, 0);
  const struct {
    const char* name;
    Bitmap view;
    bool plays;
  } cases[] = {
      {"the fit of frame 0", firstViewOf(animation, kView), true},
      {"frame 0 unfitted", animation->frames[0].picture, true},
      {"turned",
       test::makeBitmap(PixelFormat::Format24Bit, 15, 20, std::vector<std::uint32_t>(15 * 20)),
       false},
      {"cut", test::makeBitmap(PixelFormat::Format24Bit, 12, 9, std::vector<std::uint32_t>(12 * 9)),
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(viewShowsFrames(*animation, c.view, kView), c.plays) << c.name;
  }
  EXPECT_EQ(frameStatusText(2, 10), "フレーム 3/10");
}

}  // namespace
}  // namespace pixmend
