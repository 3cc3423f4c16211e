/*
 * Flips two workspaces through the same five PNG files, one whose host allows background reading
 * and one whose host does not, and compares what each shows. The fixture writes the files and
 * gives both workspaces the same area and an unbounded memory budget, so the host's answer is the
 * difference under test. Tests call waitForPreparedNeighbours before looking at the prepared list,
 * because the reading runs beside the test. The remaining tests cover which neighbours stay
 * prepared and what happens when the window or a file changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "formats/png/png_encoder.h"
#include "support/test_support.h"
#include "workspace/workspace.h"

namespace pixmend {
namespace {

class Host : public WorkspaceHost {
 public:
  explicit Host(bool background) : background_(background) {}
  void beginBusy() override {}
  void endBusy() override {}
  bool readsInBackground() const override { return background_; }

 private:
  bool background_;
};

// The order in which neighbours become ready is not part of the contract, so both sides of a
// comparison are sorted first.
std::vector<std::string> sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A folder of photos flipped through in a window that prepares neighbours,
// beside one that reads every step cold.
class NeighbourPreparationTest : public ::testing::Test {
 protected:
  NeighbourPreparationTest() {
    for (int i = 1; i <= 5; ++i) {
      const std::string path = folder.file("p" + std::to_string(i) + ".png");
      // Sizes run from 177 x 127 for p1 to 205 x 115 for p5, all larger than the 100 x 70 area, so
      // every step has a real reduction to compare.
      writePngFile(test::randomPicture(170 + 7 * i, 130 - 3 * i, static_cast<std::uint32_t>(i)),
                   path);
      paths.push_back(path);
    }
    for (Workspace* workspace : {&prepared, &cold}) {
      workspace->setPreviewSize(100, 70);
      workspace->options().memoryBudgetOverride = std::numeric_limits<std::size_t>::max();
    }
  }

  void both(const std::function<void(Workspace&)>& step) {
    step(prepared);
    step(cold);
  }

  // Members are destroyed in reverse order: the workspaces go first, then the hosts they were
  // given, and the folder with the files last.
  test::TemporaryFolder folder;
  std::vector<std::string> paths;
  Host backgroundHost{true};
  Host coldHost{false};
  Workspace prepared{backgroundHost};
  Workspace cold{coldHost};
};

TEST_F(NeighbourPreparationTest, AStepToAPreparedNeighbourShowsWhatAColdStepShowsInEveryMode) {
  for (int mode = 0; mode < kResampleModeCount; ++mode) {
    SCOPED_TRACE(mode);
    both([&](Workspace& w) {
      w.options().resampleMode = mode;
      while (w.documentCount() > 0) w.closeCurrentDocument();
      w.openFiles({paths[1]}, false);
    });
    prepared.waitForPreparedNeighbours();
    // paths counts from 0, so the open file is p2 and its neighbours are p1 and p3.
    EXPECT_EQ(sorted(prepared.preparedNeighbours()), sorted({paths[0], paths[2]}));
    // Forward twice, then back: the last step finds the document stepped
    // away from kept ready.
    for (const int step : {1, 1, -1}) {
      both([&](Workspace& w) { EXPECT_TRUE(w.openNeighbour(step)); });
      EXPECT_EQ(test::rgbPixels(prepared.display()), test::rgbPixels(cold.display()));
      EXPECT_EQ(prepared.statusText(), cold.statusText());
      EXPECT_EQ(prepared.history().count(), cold.history().count());
      EXPECT_EQ(prepared.currentDocument()->path, cold.currentDocument()->path);
      EXPECT_EQ(test::rgbPixels(prepared.currentDocument()->original.picture()),
                test::rgbPixels(cold.currentDocument()->original.picture()));
      prepared.waitForPreparedNeighbours();
    }
  }
}

TEST_F(NeighbourPreparationTest, MovingOnKeepsOnlyTheNewNeighbours) {
  prepared.openFiles({paths[1]}, false);
  prepared.waitForPreparedNeighbours();
  prepared.openNeighbour(1);  // now p3: its neighbours are p2 and p4
  prepared.openNeighbour(1);  // now p4: p3 and p5
  prepared.waitForPreparedNeighbours();
  EXPECT_EQ(sorted(prepared.preparedNeighbours()), sorted({paths[2], paths[4]}));
}

TEST_F(NeighbourPreparationTest, AResizedWindowDiscardsPreparedFitsAndPreparesAgain) {
  both([&](Workspace& w) { w.openFiles({paths[2]}, false); });
  prepared.waitForPreparedNeighbours();
  ASSERT_FALSE(prepared.preparedNeighbours().empty());
  both([&](Workspace& w) { w.setPreviewSize(60, 90); });
  // The new area alone empties the list; preparing starts again with the refit that follows.
  EXPECT_TRUE(prepared.preparedNeighbours().empty());
  both([&](Workspace& w) { w.refitAfterWindowChange(); });
  prepared.waitForPreparedNeighbours();
  EXPECT_EQ(sorted(prepared.preparedNeighbours()), sorted({paths[1], paths[3]}));
  both([&](Workspace& w) { w.openNeighbour(-1); });
  EXPECT_EQ(test::rgbPixels(prepared.display()), test::rgbPixels(cold.display()));
}

// Where nothing is prepared, the photos stepped away from are not kept
// either: flipping through a folder holds one photo, not one more a step.
TEST_F(NeighbourPreparationTest, AWindowThatPreparesNothingKeepsNoPhotoItSteppedAwayFrom) {
  cold.openFiles({paths[0]}, false);
  // At three bytes a pixel, four fitted pictures take at most 84,000 bytes and the bound allows
  // 105,600. The four originals stepped to would add about 278,000, so keeping them would break
  // it.
  const std::size_t heldAtFirst = cold.memoryHeld();
  for (int step = 0; step < 4; ++step) {
    ASSERT_TRUE(cold.openNeighbour(1));
    EXPECT_TRUE(cold.preparedNeighbours().empty());
  }
  // The history's fitted pictures (at most 100 x 70) add up; no original does.
  EXPECT_LT(cold.memoryHeld(), heldAtFirst + 4 * 110u * 80u * 3u);
}

TEST_F(NeighbourPreparationTest, ANeighbourThatFailsToReadFailsOnlyWhenSteppedTo) {
  std::ofstream(paths[3], std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n damaged";
  EXPECT_NO_THROW(prepared.openFiles({paths[2]}, false));
  prepared.waitForPreparedNeighbours();
  // The damaged p4 was met while preparing, yet it surfaces here, at the step that asks for it,
  // and p3 stays current.
  EXPECT_THROW(prepared.openNeighbour(1), CommandFailure);
  EXPECT_EQ(prepared.currentDocument()->path, paths[2]);
  // As before, the next step goes on past the damaged file.
  EXPECT_TRUE(prepared.openNeighbour(1));
  EXPECT_EQ(prepared.currentDocument()->path, paths[4]);
}

TEST_F(NeighbourPreparationTest, AFileChangedAfterItWasPreparedIsReadAgain) {
  prepared.openFiles({paths[0]}, false);
  prepared.waitForPreparedNeighbours();
  const Bitmap replacement = test::randomPicture(150, 100, 77);
  writePngFile(replacement, paths[1]);
  // Moving the time two seconds on makes the change visible even where file times are coarse and
  // the rewrite falls in the same tick.
  std::filesystem::last_write_time(
      paths[1], std::filesystem::last_write_time(paths[1]) + std::chrono::seconds(2));
  prepared.openNeighbour(1);
  EXPECT_EQ(test::rgbPixels(prepared.currentDocument()->original.picture()),
            test::rgbPixels(replacement));
}

}  // namespace
}  // namespace pixmend
