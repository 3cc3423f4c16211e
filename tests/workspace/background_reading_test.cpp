#include "workspace/background_reading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include "core/canvas.h"
#include "core/file_failure.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/load_dispatch.h"
#include "resample/view_fitting.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using namespace std::chrono_literals;
using test::rgbPixels;

// At most this many files are begun before anything is taken: as many
// outcomes as there are readers (two at most) wait, less one, and each
// reader holds one more.
constexpr std::size_t kMostBegunUntaken = 3;

Bitmap gradient(int width, int height) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  Canvas canvas = bitmap.canvas();
  for (int y = 0; y < height; y += 8) {
    canvas.fillRect(Rect{0, y, width, y + 8},
                    makeColour(static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y * 3), 90));
  }
  return bitmap;
}

// Takes every outcome of reading until nothing is left to read.
std::vector<ReadOutcome> takeAll(BackgroundReading& reading) {
  std::vector<ReadOutcome> outcomes;
  while (reading.running()) {
    reading.waitForReady();
    for (ReadOutcome& outcome : reading.takeReady()) outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

// Waits up to a few seconds for count to reach at least least.
bool waitForCount(const std::atomic<int>& count, int least) {
  for (int i = 0; i < 500 && count.load() < least; ++i) std::this_thread::sleep_for(10ms);
  return count.load() >= least;
}

class BackgroundReadingTest : public ::testing::Test {
 protected:
  // A BMP of width x height in the folder.
  std::string image(const std::string& name, int width, int height) {
    const std::string path = folder.file(name);
    writeBmpFile(gradient(width, height), path);
    return path;
  }

  // Files whose reading takes long and short turns, so that a later file is
  // often done before an earlier one.
  std::vector<std::string> unevenFiles(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      const bool large = i % 3 == 0;
      paths.push_back(
          image("f" + std::to_string(i) + ".bmp", large ? 900 : 40 + i, large ? 700 : 30 + i));
    }
    return paths;
  }

  test::TemporaryFolder folder;
  std::atomic<int> readyCalls = 0;
  BackgroundReading reading{[this] { ++readyCalls; }};
};

const FitRequest kSmallView{97, 61, 0, FitTarget::Area};

// Whatever order the readers finish in, the outcomes come in the batch's,
// each with its picture as read, its stamp, and its view fitted as the
// window's thread would have fitted it.
TEST_F(BackgroundReadingTest, OutcomesComeInTheBatchOrderFittedForTheView) {
  const std::vector<std::string> paths = unevenFiles(12);
  reading.add(paths, true, kSmallView);
  EXPECT_EQ(reading.total(), paths.size());

  const std::vector<ReadOutcome> outcomes = takeAll(reading);
  ASSERT_EQ(outcomes.size(), paths.size());
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    const ReadOutcome& outcome = outcomes[i];
    EXPECT_EQ(outcome.index, i);
    EXPECT_EQ(outcome.path, paths[i]);
    EXPECT_FALSE(outcome.failure.has_value());
    EXPECT_EQ(outcome.stamp, stampOf(paths[i], true));

    Bitmap expected;
    readImage(paths[i], expected, {.autoOrient = true});
    EXPECT_EQ(rgbPixels(outcome.picture), rgbPixels(expected));

    const Fitted fitted = fitAxis(expected, 0, FitTarget::Area, 97, 61);
    EXPECT_EQ(outcome.request, kSmallView);
    EXPECT_EQ(outcome.view.width(), fitted.image.width());
    EXPECT_EQ(outcome.view.height(), fitted.image.height());
    EXPECT_EQ(rgbPixels(outcome.view), rgbPixels(fitted.image));
    EXPECT_EQ(outcome.reduced, fitted.reduced);
  }
  EXPECT_EQ(reading.taken(), paths.size());
  EXPECT_FALSE(reading.running());
  // One call at least per outcome.
  EXPECT_GE(readyCalls.load(), static_cast<int>(paths.size()));
  EXPECT_TRUE(reading.takeReady().empty());
}

// A missing file opens nothing and fails nothing; a damaged one fails as a
// file opened at once would; a picture with a colour key keeps it in its
// view; the batch goes on after each.
TEST_F(BackgroundReadingTest, MissingDamagedAndKeyedFilesGiveTheirOutcomes) {
  const std::string damaged = folder.file("damaged.bmp");
  std::ofstream(damaged) << "BM broken";
  const std::string keyed = test::testDataPath("png/pngsuite/tbrn2c08.png");
  const std::vector<std::string> paths = {image("a.bmp", 12, 8), folder.file("missing.bmp"),
                                          damaged, keyed, image("b.bmp", 8, 12)};
  reading.add(paths, true, FitRequest{20, 40, 0, FitTarget::Area});
  const std::vector<ReadOutcome> outcomes = takeAll(reading);
  ASSERT_EQ(outcomes.size(), paths.size());

  EXPECT_FALSE(outcomes[1].stamp.has_value());
  EXPECT_TRUE(outcomes[1].picture.isEmpty());
  EXPECT_TRUE(outcomes[1].view.isEmpty());
  EXPECT_FALSE(outcomes[1].failure.has_value());

  EXPECT_TRUE(outcomes[2].stamp.has_value());
  EXPECT_TRUE(outcomes[2].picture.isEmpty());
  EXPECT_TRUE(outcomes[2].view.isEmpty());
  ASSERT_TRUE(outcomes[2].failure.has_value());
  EXPECT_EQ(outcomes[2].failure->path, damaged);
  EXPECT_EQ(outcomes[2].failure->action, FileAction::Reading);
  EXPECT_EQ(outcomes[2].failure->kind, FileFailureKind::Damaged);
  EXPECT_EQ(outcomes[2].failure->message, "ビットマップイメージが不正です");

  const ReadOutcome& keyedOutcome = outcomes[3];
  ASSERT_TRUE(keyedOutcome.picture.transparent());
  EXPECT_EQ(keyedOutcome.view.width(), 20);
  EXPECT_TRUE(keyedOutcome.reduced);
  EXPECT_TRUE(keyedOutcome.view.transparent());
  EXPECT_EQ(keyedOutcome.view.transparentColourIsAutomatic(),
            keyedOutcome.picture.transparentColourIsAutomatic());
  EXPECT_EQ(keyedOutcome.view.transparentColour(), keyedOutcome.picture.transparentColour());

  for (const std::size_t good : {0u, 4u}) {
    EXPECT_FALSE(outcomes[good].failure.has_value());
    EXPECT_FALSE(outcomes[good].picture.isEmpty());
    // Smaller than the area: the view is the picture as it stands.
    EXPECT_EQ(outcomes[good].view.pixelBlockIdentity(),
              outcomes[good].picture.pixelBlockIdentity());
    EXPECT_FALSE(outcomes[good].reduced);
  }
}

// A fit that fails leaves the view empty (the window fits the document when
// it shows it); the picture is there.
TEST_F(BackgroundReadingTest, AFailedFitLeavesTheViewEmpty) {
  // 100000 x 66667 pixels: more than a Bitmap takes.
  reading.add({image("a.bmp", 300, 200)}, true, FitRequest{100000, 100, 0, FitTarget::Width});
  const std::vector<ReadOutcome> outcomes = takeAll(reading);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].picture.width(), 300);
  EXPECT_TRUE(outcomes[0].view.isEmpty());
  EXPECT_FALSE(outcomes[0].failure.has_value());
}

// Nothing is read far ahead of what has been taken, and the fit asked for
// later reaches every file not begun by then.
TEST_F(BackgroundReadingTest, ReadsFewAheadAndFitsLaterFilesForTheNewRequest) {
  const std::vector<std::string> paths = unevenFiles(10);
  reading.add(paths, true, kSmallView);
  reading.waitForReady();
  // Time enough for readers that ignored the limit to run far ahead.
  std::this_thread::sleep_for(300ms);
  EXPECT_LE(readyCalls.load(), static_cast<int>(kMostBegunUntaken));

  const FitRequest wider{300, 200, 0, FitTarget::Area};
  reading.setFitRequest(wider);
  const std::vector<ReadOutcome> outcomes = takeAll(reading);
  ASSERT_EQ(outcomes.size(), paths.size());
  // The first was fitted before the change.
  EXPECT_EQ(outcomes[0].request, kSmallView);
  EXPECT_EQ(outcomes[0].view.height(), 61);
  for (std::size_t i = kMostBegunUntaken; i < outcomes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(outcomes[i].request, wider);
    const Fitted fitted = fitAxis(outcomes[i].picture, 0, FitTarget::Area, 300, 200);
    EXPECT_EQ(rgbPixels(outcomes[i].view), rgbPixels(fitted.image));
  }
}

// stop() ends the batch at once: the files not begun are dropped, those
// being read are waited for and dropped, and a later batch goes on from there.
TEST_F(BackgroundReadingTest, StopEndsTheBatchAndAnotherCanFollow) {
  const std::vector<std::string> paths = unevenFiles(24);
  reading.add(paths, true, kSmallView);
  reading.waitForReady();
  const std::size_t takenBefore = reading.takeReady().size();
  EXPECT_GE(takenBefore, 1u);

  reading.stop();
  EXPECT_FALSE(reading.running());
  EXPECT_EQ(reading.total(), paths.size());
  // Dropped files count as taken.
  EXPECT_EQ(reading.taken(), paths.size());
  const int callsAfterStop = readyCalls.load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(readyCalls.load(), callsAfterStop);
  EXPECT_TRUE(reading.takeReady().empty());
  reading.waitForReady();  // returns: nothing is left to read

  const std::vector<std::string> more = {image("x.bmp", 10, 10), image("y.bmp", 12, 12)};
  reading.add(more, true, kSmallView);
  const std::vector<ReadOutcome> outcomes = takeAll(reading);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].index, paths.size());
  EXPECT_EQ(outcomes[0].path, more[0]);
  EXPECT_EQ(outcomes[1].path, more[1]);
  EXPECT_EQ(reading.total(), paths.size() + 2);
}

// Going away while files are read neither hangs nor leaks (the sanitizer
// build checks the leaks), and the ready call is not made afterwards.
TEST(BackgroundReadingLifetimeTest, DestructionWhileReadingEndsCleanly) {
  test::TemporaryFolder folder;
  std::vector<std::string> paths;
  for (int i = 0; i < 16; ++i) {
    paths.push_back(folder.file("f" + std::to_string(i) + ".bmp"));
    writeBmpFile(gradient(700, 500), paths.back());
  }
  auto calls = std::make_shared<std::atomic<int>>(0);
  {
    BackgroundReading reading([calls] { ++*calls; });
    reading.add(paths, true, kSmallView);
    EXPECT_TRUE(waitForCount(*calls, 1));
  }
  const int callsAtEnd = calls->load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(calls->load(), callsAtEnd);
  EXPECT_LT(callsAtEnd, static_cast<int>(paths.size()));
}

// An empty batch is done at once.
TEST(BackgroundReadingLifetimeTest, AnEmptyBatchIsDoneAtOnce) {
  BackgroundReading reading([] {});
  reading.add({}, true, kSmallView);
  reading.waitForReady();
  EXPECT_FALSE(reading.running());
  EXPECT_EQ(reading.total(), 0u);
  EXPECT_TRUE(reading.takeReady().empty());
}

}  // namespace
}  // namespace pixmend
