/*
 * Opens a folder of eight good PNG files and a damaged one in a Workspace that reads in the
 * background, with a second Workspace that reads at once as the reference. openFolder() returns
 * with the first document in place while the rest are read, and the test's thread then takes them
 * piecemeal with adoptOpened() or together with finishOpening(). The damaged file surfaces from
 * these calls as a CommandFailure, and the good documents are kept all the same. Each workspace
 * has its own host, since the host decides which way files are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "formats/png/png_encoder.h"
#include "support/test_support.h"
#include "workspace/workspace.h"

namespace pixmend {
namespace {

// A host like the window's: batches are read in the background, and word
// that pictures are ready is counted.
class BackgroundHost : public WorkspaceHost {
 public:
  void beginBusy() override {}
  void endBusy() override {}
  // The count is atomic so that it can be raised on a reader's thread while the test's thread
  // looks at it.
  void backgroundWorkReady() override { ++readyCalls; }
  bool readsInBackground() const override { return background; }

  // A plain bool is enough because the fixture settles it before anything is opened.
  bool background = true;
  std::atomic<int> readyCalls{0};
};

// A folder of pictures named so that natural order differs from byte order
// (2 before 10), with one damaged file among them.
class BackgroundOpeningTest : public ::testing::Test {
 protected:
  BackgroundOpeningTest() {
    for (int number : {1, 2, 3, 5, 8, 10, 11, 20}) {
      // Widths run from 161 to 180 and no two are equal, so documents in the wrong order would
      // differ in size as well as in pixels.
      writePngFile(test::randomPicture(160 + number, 120, static_cast<std::uint32_t>(number)),
                   folder.file("p" + std::to_string(number) + ".png"));
    }
    // The file starts with the PNG signature, so it passes for a PNG and fails only on what
    // follows. The temporary stream closes at the end of the statement, so the file is complete
    // before any test opens it.
    std::ofstream(folder.file("p4.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
    for (Workspace* workspace : {&background, &atOnce}) {
      workspace->setPreviewSize(90, 60);
      // With no effective limit nothing is let go for want of memory; the budget test sets its own
      // limit.
      workspace->options().memoryBudgetOverride = std::numeric_limits<std::size_t>::max();
    }
    atOnceHost.background = false;
  }

  std::vector<std::string> captions(const Workspace& workspace) const {
    std::vector<std::string> result;
    for (const Document& document : workspace.documents()) result.push_back(document.caption);
    return result;
  }

  test::TemporaryFolder folder;
  // The hosts come before the workspaces so that they are destroyed after them, as readers may
  // still report to a host until its workspace has gone.
  BackgroundHost host;
  BackgroundHost atOnceHost;
  Workspace background{host};
  Workspace atOnce{atOnceHost};
};

TEST_F(BackgroundOpeningTest, TheFirstOpensAtOnceAndTheRestArriveInOrderWithTheirFailures) {
  background.openFolder(folder.path().string());
  EXPECT_EQ(captions(background), (std::vector<std::string>{"p1"}));
  EXPECT_FALSE(background.display().isEmpty());
  EXPECT_TRUE(background.opening());
  // The total of 9 includes the damaged file, which is not yet known to be bad.
  EXPECT_EQ(background.openingText(), "読み込み中 1/9");
  EXPECT_EQ(background.history().count(), 1);

  // Documents come as the window takes them, never out of order.
  std::size_t seen = 1;
  std::string failure;
  while (background.opening()) {
    try {
      // The failure for p4.png comes out of one of these calls. Catching it inside the loop lets
      // the later files still be taken.
      background.adoptOpened();
    } catch (const CommandFailure& error) {
      failure = error.what();
    }
    // A round may bring nothing, so an equal count is fine, but documents already taken must not
    // disappear.
    ASSERT_GE(static_cast<std::size_t>(background.documentCount()), seen);
    seen = static_cast<std::size_t>(background.documentCount());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(captions(background),
            (std::vector<std::string>{"p1", "p2", "p3", "p5", "p8", "p10", "p11", "p20"}));
  EXPECT_NE(failure.find("p4.png"), std::string::npos) << failure;
  EXPECT_EQ(background.openingText(), "");
  EXPECT_GT(host.readyCalls.load(), 0);
  // Taking the batch recorded nothing and showed nothing else.
  EXPECT_EQ(background.history().count(), 1);
  EXPECT_EQ(background.current(), 0);
}

TEST_F(BackgroundOpeningTest, EachDocumentShowsWhatOpeningItAtOnceShows) {
  background.openFolder(folder.path().string());
  // Waits for the rest of the batch, and throws for p4.png although the eight good documents are
  // in place.
  EXPECT_THROW(background.finishOpening(), CommandFailure);
  EXPECT_THROW(atOnce.openFolder(folder.path().string()), CommandFailure);
  // Has to stop the test on a mismatch, because the loop uses one index for both workspaces.
  ASSERT_EQ(captions(background), captions(atOnce));
  for (int i = 0; i < background.documentCount(); ++i) {
    SCOPED_TRACE(i);
    // Prepared in the background: shown without its original.
    const FittedView& view = background.documents()[static_cast<std::size_t>(i)].view;
    // Checked before selectDocument(), which could fit a missing view itself and hide that none
    // had been prepared.
    EXPECT_FALSE(view.picture.isEmpty());
    background.selectDocument(i);
    atOnce.selectDocument(i);
    EXPECT_EQ(test::rgbPixels(background.display()), test::rgbPixels(atOnce.display()));
    EXPECT_EQ(background.statusText(), atOnce.statusText());
  }
}

TEST_F(BackgroundOpeningTest, AWindowResizedWhileReadingFitsTheRestForItsNewSize) {
  background.openFolder(folder.path().string());
  // By now p1 is fitted for 90 x 60 and others may be too, yet each must show its 70 x 100 fit
  // once selected. The reference gets the new size before it opens anything.
  background.setPreviewSize(70, 100);
  atOnce.setPreviewSize(70, 100);
  EXPECT_THROW(background.finishOpening(), CommandFailure);
  EXPECT_THROW(atOnce.openFolder(folder.path().string()), CommandFailure);
  for (int i = 0; i < background.documentCount(); ++i) {
    background.selectDocument(i);
    atOnce.selectDocument(i);
    EXPECT_EQ(test::rgbPixels(background.display()), test::rgbPixels(atOnce.display())) << i;
  }
}

TEST_F(BackgroundOpeningTest, StoppingKeepsWhatOpenedAndEndsTheBatch) {
  background.openFolder(folder.path().string());
  background.stopOpening();
  EXPECT_FALSE(background.opening());
  EXPECT_EQ(background.openingText(), "");
  // Files already read but not yet taken are dropped too, so only the document opened at once
  // remains.
  EXPECT_EQ(captions(background), (std::vector<std::string>{"p1"}));
  // Nothing more arrives, and the next batch starts afresh.
  background.adoptOpened();
  EXPECT_EQ(background.documentCount(), 1);
  background.openFiles({folder.file("p2.png"), folder.file("p3.png")}, false);
  // Progress counts this batch alone: p2 is 1 of 2, although p1 is still open from the batch
  // before.
  EXPECT_EQ(background.openingText(), "読み込み中 1/2");
  background.finishOpening();
  EXPECT_EQ(captions(background), (std::vector<std::string>{"p1", "p2", "p3"}));
}

TEST_F(BackgroundOpeningTest, ABatchReadInTheBackgroundStaysWithinTheBudget) {
  // This is 65160 bytes, slightly more than the largest picture's 180 x 3 x 120 = 64800. Three
  // times that is 195480, while the eight originals need 482400 together, so some have to be let
  // go.
  const std::size_t original = std::size_t{181} * 3 * 120;
  background.options().memoryBudgetOverride = 3 * original;
  background.openFolder(folder.path().string());
  EXPECT_THROW(background.finishOpening(), CommandFailure);
  EXPECT_EQ(background.documentCount(), 8);
  EXPECT_LE(background.memoryHeld(), background.options().memoryBudget());
  int resident = 0;
  for (const Document& document : background.documents()) {
    resident += document.original.isResident() ? 1 : 0;
  }
  EXPECT_LT(resident, 8);
}

TEST_F(BackgroundOpeningTest, ClosingTheWorkspaceWhileReadingEndsTheReading) {
  // Held by pointer so that the test chooses when it is destroyed, which is while files are still
  // being read.
  auto workspace = std::make_unique<Workspace>(host);
  workspace->setPreviewSize(90, 60);
  workspace->openFolder(folder.path().string());
  EXPECT_TRUE(workspace->opening());
  workspace.reset();  // returns once the readers have stopped
}

}  // namespace
}  // namespace pixmend
